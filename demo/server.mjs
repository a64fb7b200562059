// The demo back office: a small HTTPS server whose pages speak the desktop
// message bridge the way a real back office does (status, theme, pause and
// resume answers, notifications, a ticket page and a sign-in that keeps a
// cookie). `bash scripts/run.sh` starts it for the demo flavour of the host;
// the end-to-end scenarios start it for the test flavour.
//
//   node demo/server.mjs --cert=PEM --key=PEM [--address=127.0.0.1] [--port=8443] [--log=FILE]
import https from 'node:https';
import { appendFileSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const PUBLIC = path.join(path.dirname(fileURLToPath(import.meta.url)), 'public');
const SESSION_COOKIE = 'demo_session';
const SESSION_DAYS = 30;
const MAX_NAME = 40;

const FILES = {
  '/app.js': ['app.js', 'text/javascript; charset=utf-8'],
  '/app.css': ['app.css', 'text/css; charset=utf-8'],
};
// Every page of the back office is the one app; it reads its own address.
const PAGES = new Set(['/', '/tickets']);

function readCookie(request, name) {
  for (const part of (request.headers.cookie || '').split(';')) {
    const [key, ...value] = part.trim().split('=');
    if (key === name) {
      try {
        return decodeURIComponent(value.join('='));
      } catch {
        return '';
      }
    }
  }
  return '';
}

// The frame runs under the desktop's own origin, so the session cookie is a
// third-party one: it must be Secure and SameSite=None to be sent at all.
function sessionCookie(value, maxAge) {
  return `${SESSION_COOKIE}=${encodeURIComponent(value)}; Max-Age=${maxAge}; Path=/; Secure; HttpOnly; SameSite=None`;
}

function readBody(request, limit = 4096) {
  return new Promise((resolve, reject) => {
    let body = '';
    request.setEncoding('utf8');
    request.on('data', (chunk) => {
      body += chunk;
      if (body.length > limit) {
        reject(new Error('request body too large'));
        request.destroy();
      }
    });
    request.on('end', () => resolve(body));
    request.on('error', reject);
  });
}

function send(response, status, type, body, headers = {}) {
  response.writeHead(status, {
    'content-type': type,
    'cache-control': 'no-store',
    'x-content-type-options': 'nosniff',
    ...headers,
  });
  response.end(body);
}

const json = (response, status, value, headers) =>
  send(response, status, 'application/json; charset=utf-8', JSON.stringify(value), headers);

async function handle(request, response, log) {
  const url = new URL(request.url, 'https://demo.invalid');
  log?.({ method: request.method, path: url.pathname, search: url.search, cookie: request.headers.cookie || '' });
  if (request.method === 'GET' && PAGES.has(url.pathname)) {
    return send(response, 200, 'text/html; charset=utf-8', readFileSync(path.join(PUBLIC, 'index.html')), {
      'content-security-policy': "default-src 'self'",
    });
  }
  if (request.method === 'GET' && FILES[url.pathname]) {
    const [file, type] = FILES[url.pathname];
    return send(response, 200, type, readFileSync(path.join(PUBLIC, file)));
  }
  if (url.pathname === '/api/session' && request.method === 'GET') {
    return json(response, 200, { name: readCookie(request, SESSION_COOKIE) || null });
  }
  if (url.pathname === '/api/signin' && request.method === 'POST') {
    let name;
    try {
      name = String(JSON.parse(await readBody(request)).name ?? '').trim();
    } catch {
      name = '';
    }
    if (name === '' || name.length > MAX_NAME) return json(response, 400, { error: '请输入 1 到 40 个字符的名字。' });
    return json(response, 200, { name }, { 'set-cookie': sessionCookie(name, SESSION_DAYS * 86400) });
  }
  if (url.pathname === '/api/signout' && request.method === 'POST') {
    return json(response, 200, { name: null }, { 'set-cookie': sessionCookie('', 0) });
  }
  return send(response, 404, 'text/plain; charset=utf-8', 'not found');
}

// Starts the server; resolves once it listens. `log` receives every request.
export async function startDemoBackOffice({ cert, key, address = '127.0.0.1', port = 8443, log } = {}) {
  const server = https.createServer({ cert: readFileSync(cert), key: readFileSync(key) }, (request, response) => {
    handle(request, response, log).catch((error) => {
      if (!response.headersSent) send(response, 400, 'text/plain; charset=utf-8', error.message);
      else response.destroy();
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, address, () => {
      server.off('error', reject);
      resolve();
    });
  });
  return {
    port: server.address().port,
    async close() {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

function option(name, fallback) {
  const prefix = `--${name}=`;
  const found = process.argv.find((argument) => argument.startsWith(prefix));
  return found === undefined ? fallback : found.slice(prefix.length);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const cert = option('cert');
  const key = option('key');
  if (!cert || !key) {
    process.stderr.write(
      'usage: node demo/server.mjs --cert=PEM --key=PEM [--address=127.0.0.1] [--port=8443] [--log=FILE]\n',
    );
    process.exit(2);
  }
  const logFile = option('log');
  const log = logFile ? (request) => appendFileSync(logFile, `${request.method} ${request.path}\n`) : undefined;
  const server = await startDemoBackOffice({
    cert,
    key,
    address: option('address', '127.0.0.1'),
    port: Number(option('port', 8443)),
    log,
  });
  process.stdout.write(`demo back office listening on port ${server.port}\n`);
  const stop = () => server.close().then(() => process.exit(0));
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}
