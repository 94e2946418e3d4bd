// The engine's web fetch as the browser runs it: answers, HTTP failures, refused
// addresses, a dead port, and a cancelled request that never calls back.
"use strict";

const assert = require("node:assert/strict");
const path = require("node:path");
const {test} = require("node:test");
const http = require("node:http");
const {chromium} = require("playwright-core");
const {serve} = require("../../tools/serve_web.js");
const {flags, executable} = require("./browser.js");

const probe = process.env.RF_WEB_PROBE || path.join(__dirname, "..", "..", "build", "web-tree", "probe");

test("web fetch answers from the page's own requests", {timeout: 60000}, async () => {
  const server = await serve(probe, 0, "127.0.0.1");
  const silent = http.createServer(() => {});  // takes the request and never answers
  await new Promise((done) => silent.listen(0, "127.0.0.1", done));
  const browser = await chromium.launch({executablePath: executable, headless: true, args: flags()});
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/?slow=http://127.0.0.1:${silent.address().port}/`);
    await page.waitForFunction(() => window.fetchProbe, null, {timeout: 30000});
    const r = await page.evaluate(() => window.fetchProbe);
    assert.deepEqual(r.file, {ok: true, status: 200, body: "a small text", error: ""});
    assert.equal(r.missing.ok, false);
    assert.equal(r.missing.status, 404);
    assert.equal(r.missing.error, "HTTP status 404");
    assert.deepEqual(r.refused, {ok: false, status: 0, body: "", error: "refused address: only http and https are fetched"});
    assert.equal(r.closed.ok, false);
    assert.equal(r.closed.status, 0);
    assert.notEqual(r.closed.error, "");
    assert.deepEqual(r.slow, {ok: false, status: 0, body: "", error: "timed out"});
    assert.equal(r.cancelled, undefined);
  } finally {
    await browser.close();
    await new Promise((done) => server.close(done));
    silent.closeAllConnections();
    await new Promise((done) => silent.close(done));
  }
});
