// Serves the built page (build/web) as static files: `make serve-web` for a phone on the
// same network, and the browser tests on the loopback address.
"use strict";

const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".json": "application/json",
};

// Resolves with the listening server. Files are sent gzipped when the browser takes it,
// as any static host would, so the page's download is measured as it is served.
function serve(root, port, host) {
  root = path.resolve(root);
  const packed = new Map();  // file -> {mtime, body}: each file is compressed once
  const gzip = (file, body, mtime) => {
    const hit = packed.get(file);
    if (hit && hit.mtime === mtime) return hit.body;
    const out = zlib.gzipSync(body, {level: 9});
    packed.set(file, {mtime: mtime, body: out});
    return out;
  };
  const server = http.createServer((req, res) => {
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, "http://x").pathname);
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    if (rel.endsWith("/")) rel += "index.html";
    const file = path.join(root, path.normalize(rel));
    if (!file.startsWith(root + path.sep) || req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(404).end();
      return;
    }
    fs.readFile(file, (err, body) => {
      const stat = err ? null : fs.statSync(file, {throwIfNoEntry: false});
      if (err || !stat) {
        res.writeHead(404, {"Content-Type": "text/plain"}).end("not found");
        return;
      }
      const headers = {
        "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache",
      };
      if (/\bgzip\b/.test(req.headers["accept-encoding"] || "") && !file.endsWith(".png")) {
        body = gzip(file, body, stat.mtimeMs);
        headers["Content-Encoding"] = "gzip";
      }
      headers["Content-Length"] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === "HEAD" ? undefined : body);
    });
  });
  return new Promise((resolve) => server.listen(port, host, () => resolve(server)));
}

module.exports = {serve};

if (require.main === module) {
  const root = process.argv[2] || "build/web";
  const port = Number(process.argv[3] || 8080);
  if (!fs.existsSync(path.join(root, "index.html"))) {
    console.error(`serve: ${root}/index.html is missing; run make web first`);
    process.exit(1);
  }
  serve(root, port, "0.0.0.0").then(() => {
    console.log(`Rankfall is served from ${root}:`);
    console.log(`  on this machine:  http://localhost:${port}/`);
    for (const list of Object.values(os.networkInterfaces()))
      for (const a of list || [])
        if (a.family === "IPv4" && !a.internal) console.log(`  on the network:   http://${a.address}:${port}/`);
    console.log("Ctrl+C stops it.");
  });
}
