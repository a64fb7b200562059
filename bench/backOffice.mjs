// The bench's back office: one realistic single-page app (a large script that
// draws 200 conversation rows) over local HTTPS. The page reports to the bench
// with beacons (loaded, each key press) and, framed by the desktop shell,
// speaks the message bridge: its status on load, and notification bursts on
// the bench's word over a server-sent event stream.
import https from 'node:https';
import { readFileSync } from 'node:fs';

const ROWS = 200;
const SCRIPT_BYTES = 425 * 1024;

// A script of the size of a real back office's bundle: mostly inert data (as
// a bundle's many modules are), and the code that renders the list.
function appScript() {
  const code = `
    const rows = ${ROWS};
    const list = document.getElementById('list');
    const frag = document.createDocumentFragment();
    for (let i = 0; i < rows; i++) {
      const row = document.createElement('li');
      row.className = 'row';
      row.innerHTML = '<b>访客 ' + (i + 1) + '</b><span>' + DATA.messages[i % DATA.messages.length] + '</span><time>' +
        new Date(Date.now() - i * 60000).toLocaleTimeString() + '</time>';
      frag.append(row);
    }
    list.append(frag);
    const beacon = (event, extra = '') => fetch('/beacon?e=' + event + extra, { method: 'POST', keepalive: true });
    addEventListener('keydown', (e) => beacon('key', '&k=' + encodeURIComponent(e.key)), true);
    if (parent !== window) {
      parent.postMessage({ type: 'HELMARK_DESKTOP_SERVICE_STATUS', payload: { staffId: 'bench', status: 'online',
        servicePaused: false, isActive: true, imConnected: true } }, '*');
    }
    const events = new EventSource('/events');
    events.addEventListener('open', () => beacon('stream'));
    events.addEventListener('burst', (e) => {
      const { count, tag } = JSON.parse(e.data);
      for (let i = 0; i < count; i++) {
        parent.postMessage({ type: 'HELMARK_DESKTOP_NOTIFICATION', payload: { title: tag + ' 新消息 ' + i, body: '访客消息 ' + i,
          notificationId: tag + '-' + i, ticketId: tag + '-' + i } }, '*');
      }
    });
    requestAnimationFrame(() => requestAnimationFrame(() => beacon('loaded')));
  `;
  const messages = [];
  let filler = 0;
  while (Buffer.byteLength(code) + Buffer.byteLength(JSON.stringify(messages)) < SCRIPT_BYTES) {
    messages.push(`您好，我想咨询一下订单 ${100000 + filler} 的物流进度，什么时候可以发货？谢谢！`);
    filler += 1;
  }
  return `const DATA = ${JSON.stringify({ messages })};\n${code}`;
}

const PAGE = `<!doctype html><html lang="zh-CN"><head><meta charset="utf-8"><title>bench back office</title>
<style>body{margin:0;font:14px 'Noto Sans CJK SC',sans-serif}ul{list-style:none;margin:0;padding:0}
.row{display:grid;grid-template-columns:120px 1fr 90px;gap:12px;padding:10px 16px;border-bottom:1px solid #e5e9f0}</style>
</head><body><ul id="list"></ul><script src="/app.js"></script></body></html>`;

export async function startBenchBackOffice({ cert, key, port }) {
  const script = appScript();
  const listeners = new Set();
  const streams = new Set();
  const server = https.createServer({ cert: readFileSync(cert), key: readFileSync(key) }, (request, response) => {
    const url = new URL(request.url, 'https://bench.invalid');
    if (url.pathname === '/beacon') {
      const at = performance.now();
      for (const listener of listeners)
        listener({ event: url.searchParams.get('e'), key: url.searchParams.get('k'), at });
      response.writeHead(204).end();
      return;
    }
    if (url.pathname === '/tickets') {
      // A click on a notification opened its ticket.
      const at = performance.now();
      for (const listener of listeners) listener({ event: 'ticket', key: url.searchParams.get('ticket_id'), at });
    }
    if (url.pathname === '/events') {
      response.writeHead(200, { 'content-type': 'text/event-stream', 'cache-control': 'no-store' });
      response.write(': open\n\n');
      streams.add(response);
      request.on('close', () => streams.delete(response));
      return;
    }
    const [type, body] = url.pathname === '/app.js' ? ['text/javascript', script] : ['text/html; charset=utf-8', PAGE];
    response.writeHead(200, { 'content-type': type, 'cache-control': 'no-store' });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  return {
    scriptBytes: Buffer.byteLength(script),
    // Resolves with the arrival time (performance.now()) of the next beacon that `match` accepts.
    next(match, timeout = 30000) {
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
          listeners.delete(listener);
          reject(new Error('no beacon in time'));
        }, timeout);
        const listener = (beacon) => {
          if (!match(beacon)) return;
          clearTimeout(timer);
          listeners.delete(listener);
          resolve(beacon.at);
        };
        listeners.add(listener);
      });
    },
    // `count` notification messages titled "TAG 新消息 i" for the ticket "TAG-i".
    burst(count, tag) {
      for (const stream of streams) stream.write(`event: burst\ndata: ${JSON.stringify({ count, tag })}\n\n`);
    },
    async close() {
      for (const stream of streams) stream.end();
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
