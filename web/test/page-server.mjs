// The page served from 127.0.0.1 by a server of the tests' own, one per test process: the page at
// "/", an empty page of the same origin at "/blank", and nothing else. Every request is counted,
// so a test can see that the game asks for its own page and nothing more.
import { createServer } from "node:http";
import { readFileSync } from "node:fs";

export async function servePage(pagePath) {
  const page = readFileSync(pagePath);
  const requests = [];
  const server = createServer((req, res) => {
    requests.push(req.url);
    const path = new URL(req.url, "http://127.0.0.1").pathname;
    if (path === "/blank") {
      res.writeHead(200, { "content-type": "text/html; charset=utf-8" }).end('<!doctype html><title>blank</title><link rel="icon" href="data:,">');
      return;
    }
    if (path !== "/") {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "content-type": "text/html; charset=utf-8" }).end(page);
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    requests,
    close: () => new Promise((done) => server.close(done)),
  };
}
