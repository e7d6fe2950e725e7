// An analytics collector for the page's tests, on 127.0.0.1 beside the page's server (another
// origin, as a publisher's collector is): it keeps every request, and the lines of each batch it
// answered 200 to. `mode`: "take" answers 200; "fail" answers 500; "fail-fetch" answers 500 to
// the page's fetches and 200 to its beacons (sent without CORS, and with no answer read).
import { createServer } from "node:http";

export async function serveCollector() {
  const requests = [];
  const collector = { mode: "take", requests, taken: () => requests.filter((r) => r.status === 200) };
  const server = createServer((req, res) => {
    const chunks = [];
    req.on("data", (c) => chunks.push(c));
    req.on("end", () => {
      const cors = { "access-control-allow-origin": "*" };
      if (req.method !== "POST") return res.writeHead(204, cors).end();
      const beacon = req.headers["sec-fetch-mode"] === "no-cors";
      const fail = collector.mode === "fail" || (collector.mode === "fail-fetch" && !beacon);
      const status = fail ? 500 : 200;
      const body = Buffer.concat(chunks).toString("utf8");
      requests.push({ body, beacon, status, lines: body.split("\n").filter((l) => l) });
      res.writeHead(status, cors).end();
    });
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  collector.url = `http://127.0.0.1:${server.address().port}/collect`;
  collector.close = () => new Promise((done) => { server.closeAllConnections?.(); server.close(done); });
  // Every line taken, batch after batch, in the order they came.
  collector.lines = () => collector.taken().flatMap((r) => r.lines);
  return collector;
}

// An address where nothing listens.
export async function downUrl() {
  const server = createServer();
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const port = server.address().port;
  await new Promise((done) => server.close(done));
  return `http://127.0.0.1:${port}/collect`;
}
