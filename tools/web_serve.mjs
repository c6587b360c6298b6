// web_serve.mjs: serves a folder (out/web/) on 127.0.0.1 only, for the web
// page and its tests. With the isolation headers (Cross-Origin-Opener-Policy
// and Cross-Origin-Embedder-Policy) by default, so the page can take the
// build with threads; --no-isolation leaves them out, as an ordinary static
// host does. Port 0 takes a free one. Prints "serving http://127.0.0.1:PORT/"
// once listening; stops on SIGINT or SIGTERM.
//   node tools/web_serve.mjs DIR [PORT] [--no-isolation]
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const args = process.argv.slice(2);
const isolation = !args.includes('--no-isolation');
const [dirArg, portArg] = args.filter((a) => !a.startsWith('--'));
if (!dirArg) {
  console.error('usage: node tools/web_serve.mjs DIR [PORT] [--no-isolation]');
  process.exit(2);
}
const root = path.resolve(dirArg);
const port = portArg === undefined ? 8080 : Number(portArg);

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.json': 'application/json', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.map': 'application/json', '.png': 'image/png', '.wav': 'audio/wav',
};

const server = http.createServer((req, res) => {
  const headers = { 'Cache-Control': 'no-cache', 'X-Content-Type-Options': 'nosniff' };
  if (isolation) {
    headers['Cross-Origin-Opener-Policy'] = 'same-origin';
    headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
    headers['Cross-Origin-Resource-Policy'] = 'same-origin';
  }
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  } catch {
    res.writeHead(400, headers).end('bad request');
    return;
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(root, path.normalize(name));
  if (!file.startsWith(root + path.sep) || (req.method !== 'GET' && req.method !== 'HEAD')) {
    res.writeHead(404, headers).end('not found');
    return;
  }
  fs.stat(file, (err, st) => {
    if (err || !st.isFile()) {
      res.writeHead(404, headers).end('not found');
      return;
    }
    headers['Content-Type'] = types[path.extname(file)] || 'application/octet-stream';
    headers['Content-Length'] = st.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(file).pipe(res);
  });
});

server.listen(port, '127.0.0.1', () => {
  console.log(`serving http://127.0.0.1:${server.address().port}/${isolation ? '' : ' (without the isolation headers)'}`);
});
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => server.close(() => process.exit(0)));
