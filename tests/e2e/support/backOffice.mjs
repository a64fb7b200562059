// The HTTPS test back office on 127.0.0.2:443 (and plain http on :80), which
// the test run's /etc/hosts maps the test company's host names to. Pages are
// set per test; every request is recorded.
import https from 'node:https';
import http from 'node:http';
import { readFileSync } from 'node:fs';

const ADDRESS = '127.0.0.2';

export async function startBackOffice() {
  const pages = new Map();
  const requests = [];
  const handler = (scheme) => (request, response) => {
    const host = (request.headers.host || '').replace(/:\d+$/, '');
    const url = new URL(request.url, `${scheme}://${host}`);
    requests.push({ scheme, host, path: url.pathname, search: url.search, cookie: request.headers.cookie || '' });
    const page = pages.get(`${scheme}://${host}${url.pathname}`) ?? pages.get(`${scheme}://${host}*`);
    if (typeof page === 'function') return page(request, response, url);
    response.writeHead(page === undefined ? 404 : 200, { 'content-type': 'text/html; charset=utf-8' });
    response.end(page ?? '<!doctype html><title>not found</title>');
  };
  const tls = { cert: readFileSync(process.env.HELMARK_TEST_CERT), key: readFileSync(process.env.HELMARK_TEST_KEY) };
  const secure = https.createServer(tls, handler('https'));
  const plain = http.createServer(handler('http'));
  await Promise.all([
    new Promise((resolve) => secure.listen(443, ADDRESS, resolve)),
    new Promise((resolve) => plain.listen(80, ADDRESS, resolve)),
  ]);
  return {
    requests,
    // `address` is "https://host/path"; "https://host*" answers every path of a host.
    page(address, content) {
      pages.set(address, content);
    },
    requested(prefix) {
      return requests.some((r) => `${r.scheme}://${r.host}${r.path}`.startsWith(prefix));
    },
    async close() {
      secure.closeAllConnections();
      plain.closeAllConnections();
      await Promise.all([new Promise((r) => secure.close(r)), new Promise((r) => plain.close(r))]);
    },
  };
}
