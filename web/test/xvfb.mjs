// A virtual X display of the test process's own (Debian's xvfb), for the engines that draw
// with WebGL2 only when they have a window: each engine gets its own, so none shares another's.
import { spawn } from "node:child_process";

export async function startXvfb() {
  // -displayfd: the server picks a free display number and writes it to the given descriptor.
  const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  let said = "";
  server.stderr.on("data", (chunk) => (said += chunk));
  const display = await new Promise((done, fail) => {
    let text = "";
    server.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) done(`:${text.trim()}`);
    });
    server.on("error", (e) => fail(new Error(`Xvfb does not start (scripts/setup web installs it): ${e.message}`)));
    server.on("exit", (code) => fail(new Error(`Xvfb ended (exit ${code}): ${said}`)));
  });
  return {
    display,
    stop: () =>
      new Promise((done) => {
        if (server.exitCode !== null) return done();
        server.on("exit", done);
        server.kill("SIGTERM");
      }),
  };
}
