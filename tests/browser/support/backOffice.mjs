// An HTTPS test back office. Chromium maps the test host names onto this
// server, so its pages run under the origin https://admin.helmark.test (and
// other names) without a port. The certificate is made for the test run.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import path from 'node:path';

export const BACK_OFFICE_ORIGIN = 'https://admin.helmark.test';
export const TEST_HOSTS = ['admin.helmark.test', 'www.helmark.test', 'evil.example.test'];

function makeCertificate() {
  const dir = mkdtempSync(path.join(tmpdir(), 'helmark-cert-'));
  const key = path.join(dir, 'key.pem');
  const cert = path.join(dir, 'cert.pem');
  execFileSync(
    'openssl',
    [
      'req',
      '-x509',
      '-newkey',
      'rsa:2048',
      '-nodes',
      '-keyout',
      key,
      '-out',
      cert,
      '-days',
      '1',
      '-subj',
      '/CN=admin.helmark.test',
      '-addext',
      `subjectAltName=${TEST_HOSTS.map((h) => `DNS:${h}`).join(',')}`,
    ],
    { stdio: 'ignore' },
  );
  const pair = { key: readFileSync(key), cert: readFileSync(cert) };
  rmSync(dir, { recursive: true, force: true });
  return pair;
}

// `pages` maps "host/path" (without query) to a function returning the HTML
// (or a promise of it, to hold the answer back). Unknown pages answer 404.
export async function startBackOffice() {
  const pages = new Map();
  const requests = [];
  const server = createServer(makeCertificate(), async (request, response) => {
    const host = (request.headers.host ?? '').replace(/:\d+$/, '');
    const url = new URL(request.url, `https://${host}`);
    requests.push(`${host}${url.pathname}${url.search}`);
    const page = pages.get(`${host}${url.pathname}`);
    if (page === undefined) {
      response.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
      return;
    }
    const body = await page(url);
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' }).end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    port: server.address().port,
    pages,
    requests,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(resolve);
      }),
  };
}

// A gate that holds answers back until the test opens it.
export function gate() {
  let open;
  const opened = new Promise((resolve) => (open = resolve));
  return { wait: () => opened, open: () => open() };
}
