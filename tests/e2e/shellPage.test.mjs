// The shell page inside the real host: served from the private origin under
// its content-security policy, and never navigated away from.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { HOST_BINARY } from './support/host.mjs';
import { useFixture } from './support/fixtures.mjs';
import { waitFor } from './support/wait.mjs';

let backOffice;
let session;

const FRAMED = '<!doctype html><title>framed</title>';
useFixture(
  {
    pages: {
      'https://admin.helmark.test/': '<!doctype html><title>back office</title><p id="ready">ready</p>',
      'https://admin.helmark.test*': FRAMED,
      'https://www.helmark.test*': FRAMED,
      'https://helmark.test*': FRAMED,
      'https://other.test*': FRAMED,
      'http://admin.helmark.test*': FRAMED,
    },
    host: true,
    ready: ({ session }) =>
      waitFor('the shell page', () => session.execute('return document.readyState === "complete" && location.href')),
  },
  (parts) => ({ backOffice, session } = parts),
);

test('the shell page comes from the private origin and frames the back office', async () => {
  const page = await session.execute(
    'return { href: location.href, title: document.title, lang: document.documentElement.lang,' +
      ' frames: [...document.querySelectorAll("iframe")].map((f) => f.src) }',
  );
  assert.equal(page.href, 'helmark://localhost/');
  assert.equal(page.title, '琪羽SDK客服工作台');
  assert.equal(page.lang, 'zh-CN');
  assert.deepEqual(page.frames, ['https://admin.helmark.test/']);
  await waitFor('the back office request', () => backOffice.requested('https://admin.helmark.test/'));
});

test('the policy lets the frame load only https pages of the company subdomains', async () => {
  const cases = [
    { src: 'https://admin.helmark.test/frame-ok', loads: true },
    { src: 'https://www.helmark.test/frame-sub', loads: true },
    { src: 'http://admin.helmark.test/frame-http', loads: false },
    { src: 'https://helmark.test/frame-bare', loads: false },
    { src: 'https://other.test/frame-foreign', loads: false },
  ];
  await session.execute(
    `
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(e.blockedURI));
    for (const src of arguments[0]) {
      const frame = document.createElement('iframe');
      frame.src = src;
      document.body.appendChild(frame);
    }`,
    cases.map((c) => c.src),
  );
  for (const c of cases.filter((c) => c.loads)) {
    await waitFor(`a request for ${c.src}`, () => backOffice.requested(c.src));
  }
  const blocked = cases.filter((c) => !c.loads).map((c) => c.src);
  const violations = await waitFor('the refusals', async () => {
    const seen = await session.execute('return window.__violations');
    return blocked.every((src) => seen.some((uri) => src.startsWith(uri))) && seen;
  });
  for (const src of blocked) assert.ok(!backOffice.requested(src), `${src} must not be requested`);
  assert.equal(violations.length, blocked.length);
});

test('the delivered policy names the hash of every script of the build, sorted by file name', async () => {
  const header = await session.executeAsync(`const done = arguments[0];
    fetch('/').then((r) => done(r.headers.get('content-security-policy')), (e) => done('failed: ' + e));`);
  const scriptSrc = header
    .split(';')
    .map((d) => d.trim().split(/\s+/))
    .find(([name]) => name === 'script-src');
  assert.ok(scriptSrc, header);
  // Computed here from the build output that the test flavour embeds.
  const dist = path.join(path.dirname(HOST_BINARY), 'dist-test');
  const hash = (bytes) => `'sha256-${createHash('sha256').update(bytes).digest('base64')}'`;
  const scripts = readdirSync(dist, { recursive: true })
    .filter((f) => f.endsWith('.js'))
    .sort((a, b) => (path.basename(a) < path.basename(b) ? -1 : 1));
  assert.ok(scripts.length > 0);
  const page = readFileSync(path.join(dist, 'index.html'), 'utf8');
  const inline = [...page.matchAll(/<script[^>]*>([\s\S]*?)<\/script/gi)].map((m) => m[1]).filter((t) => t !== '');
  const expected = [...scripts.map((f) => hash(readFileSync(path.join(dist, f)))), ...inline.map((t) => hash(t))];
  assert.deepEqual(
    scriptSrc.filter((source) => source.startsWith("'sha256-")),
    expected,
  );
});

test('the policy refuses connections and scripts from elsewhere', async () => {
  const outcome = await session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const results = {};
    fetch('https://other.test/data').then(() => (results.foreignFetch = 'allowed'), () => (results.foreignFetch = 'refused'))
      .then(() => { try { eval('1'); results.eval = 'allowed'; } catch { results.eval = 'refused'; } })
      .then(() => done(results));`);
  assert.deepEqual(outcome, { foreignFetch: 'refused', eval: 'refused' });
  assert.ok(!backOffice.requested('https://other.test/data'));
});

test('a framed page cannot navigate the top window away from the shell', async () => {
  await session.execute('window.__shellMarker = "still here"');
  backOffice.page(
    'https://admin.helmark.test/hostile-top',
    `<!doctype html><script>
    for (const target of ['https://other.test/taken', 'https://admin.helmark.test/taken', 'about:blank']) {
      try { top.location.href = target; } catch (e) {}
    }
    try { top.location.replace('https://other.test/replaced'); } catch (e) {}
    setTimeout(() => { new Image().src = '/hostile-done'; }, 100);
  </script>`,
  );
  await session.execute(`
    const frame = document.createElement('iframe');
    frame.src = 'https://admin.helmark.test/hostile-top';
    document.body.appendChild(frame);`);
  // The page reports through the network once every attempt has been made.
  await waitFor('the hostile page to finish', () => backOffice.requested('https://admin.helmark.test/hostile-done'));
  const page = await waitFor('the shell to answer', () =>
    session.execute('return { href: location.href, marker: window.__shellMarker }'),
  );
  assert.deepEqual(page, { href: 'helmark://localhost/', marker: 'still here' });
  assert.ok(!backOffice.requested('https://other.test/taken'));
  assert.ok(!backOffice.requested('https://other.test/replaced'));
});

test('after a click in the frame, no file of the private origin but the page can become the top document', async () => {
  await session.execute('window.__shellMarker = "still here"');
  // The shell's own script and style sheet: real files of the private origin.
  const assets = await session.execute(
    'return [document.querySelector("script[src]").src, document.querySelector("link[rel=stylesheet]").href]',
  );
  for (const asset of assets) assert.match(asset, /^helmark:\/\/localhost\/assets\//);
  backOffice.page(
    'https://admin.helmark.test/hostile-asset',
    `<!doctype html>
    <button id="go" style="font-size:40px">go</button>
    <script>
      document.getElementById('go').addEventListener('click', () => {
        top.location = new URLSearchParams(location.search).get('to');
        // Reported only by a frame that is still there, inside the shell.
        setTimeout(() => { new Image().src = '/hostile-asset-survived?' + location.search.slice(1); }, 500);
      });
    </script>`,
  );
  for (const [index, asset] of assets.entries()) {
    const query = new URLSearchParams({ to: asset }).toString();
    await session.execute(
      `
      const frame = document.createElement('iframe');
      frame.id = 'hostile-asset-' + arguments[1];
      frame.src = 'https://admin.helmark.test/hostile-asset?' + arguments[0];
      frame.style.cssText = 'position:fixed;left:0;top:100px;width:400px;height:200px;z-index:99';
      document.body.appendChild(frame);`,
      query,
      index,
    );
    const frame = await session.command('POST', '/element', {
      using: 'css selector',
      value: `#hostile-asset-${index}`,
    });
    await session.switchToFrame(frame);
    await waitFor('the hostile frame', () => session.execute('return document.readyState === "complete"'));
    await session.click('#go');
    await session.switchToFrame(null);
    await waitFor(`the frame to survive its attempt on ${asset}`, () =>
      backOffice.requests.some((r) => r.path === '/hostile-asset-survived' && r.search === `?${query}`),
    );
    const page = await session.execute('return { href: location.href, marker: window.__shellMarker }');
    assert.deepEqual(page, { href: 'helmark://localhost/', marker: 'still here' });
    await session.execute('document.getElementById(arguments[0]).remove()', `hostile-asset-${index}`);
  }
});
