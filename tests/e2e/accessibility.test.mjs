// The host as assistive technology reads it, on an accessibility bus of its
// own: a screen reader that walks the tree all the time never takes the web
// process down while the back office's frame is replaced (a refresh, a
// notification click), the chrome's controls are there, and what changes is
// told as events a screen reader hears.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { useFixture } from './support/fixtures.mjs';
import { waitFor } from './support/wait.mjs';

// The host joins the accessibility bus: the run's default keeps it off.
delete process.env.NO_AT_BRIDGE;
delete process.env.GTK_A11Y;

const WALKER = new URL('./support/atspiWalker.py', import.meta.url).pathname;
const PRODUCT_NAME = '琪羽SDK客服工作台';

let launcher;
before(async () => {
  // The session bus of the run starts nothing by itself: the bus launcher is
  // started here, and it starts the accessibility bus at once.
  launcher = spawn('/usr/libexec/at-spi-bus-launcher', ['--launch-immediately'], { stdio: 'ignore' });
  await waitFor('the accessibility bus', () => {
    try {
      return execFileSync(
        'gdbus',
        [
          'call',
          '--session',
          '--dest',
          'org.a11y.Bus',
          '--object-path',
          '/org/a11y/bus',
          '--method',
          'org.a11y.Bus.GetAddress',
        ],
        { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] },
      ).includes('unix:');
    } catch {
      return false;
    }
  });
});
after(() => launcher?.kill());

// Listening from before the host starts, as a screen reader running at login does.
let listener;
before(async () => {
  listener = startEventListener();
  await waitFor('the event listener', listener.listening);
});
after(() => listener?.stop());

let backOffice;
let server;
let session;
useFixture(
  {
    pages: {
      'https://admin.helmark.test/':
        '<!doctype html><meta charset="utf-8"><title>后台</title><textarea aria-label="回复"></textarea>',
      'https://admin.helmark.test/tickets': '<!doctype html><meta charset="utf-8"><title>工单</title><p>工单内容</p>',
    },
    notifications: true,
    host: true,
    ready: ({ session }) =>
      waitFor('the back office', async () => {
        await session.switchToFrame(0);
        try {
          return await session.execute('return document.readyState === "complete"');
        } finally {
          await session.switchToFrame(null);
        }
      }),
  },
  (parts) => ({ backOffice, server, session } = parts),
);

function startWalker() {
  const walker = spawn('/usr/bin/python3', [WALKER, 'walk'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let walks = [];
  let errors = '';
  walker.stdout.on('data', (chunk) => {
    for (const line of String(chunk).split('\n')) if (line.startsWith('walk ')) walks.push(Number(line.slice(5)));
  });
  walker.stderr.on('data', (chunk) => (errors += chunk));
  return { walks: () => walks, errors: () => errors, stop: () => walker.kill() };
}

const frameRequests = (...paths) => backOffice.requests.filter((r) => paths.includes(r.path)).length;

test('a screen reader walking the tree while the frame is replaced 40 times never ends the web process', async () => {
  const walker = startWalker();
  try {
    await waitFor('the walker reading the window', () => walker.walks().some((nodes) => nodes > 20), {
      timeout: 30000,
    });
    for (let round = 1; round <= 20; round += 1) {
      // A refresh from the title bar: a fresh frame at the address it shows.
      const loads = frameRequests('/', '/tickets');
      await session.execute('document.querySelector("button[title=\\"刷新客服后台\\"]").click()');
      await waitFor(`refresh ${round}`, () => frameRequests('/', '/tickets') > loads);
      // A notification click, which opens its ticket in a fresh frame.
      const before = server.notifyCalls().length;
      // Once the replaced frame element is gone, from inside the new document.
      await waitFor('the new back office document', async () => {
        await session.switchToFrame(null);
        if ((await session.execute('return document.querySelectorAll("iframe").length')) !== 1) return false;
        await session.switchToFrame(0);
        return session.execute('return document.readyState === "complete"');
      });
      await session.execute('parent.postMessage(arguments[0], "*")', {
        type: 'HELMARK_DESKTOP_NOTIFICATION',
        payload: { title: '新消息', body: `第 ${round} 条`, ticketId: `T${round}` },
      });
      await session.switchToFrame(null);
      await waitFor('the Notify call', () => server.notifyCalls().length > before);
      const tickets = frameRequests('/tickets');
      server.invokeAction(before + 1);
      await waitFor(`ticket ${round}`, () => frameRequests('/tickets') > tickets);
      assert.doesNotMatch(session.stderr(), /web process terminated/, `round ${round}`);
    }
    const walksDuring = walker.walks().length;
    assert.ok(walksDuring > 1, `the walker kept reading: ${walksDuring} walks; ${walker.errors()}`);
  } finally {
    walker.stop();
  }
  assert.doesNotMatch(session.stderr(), /web process terminated/);
});

const dumpTree = () =>
  execFileSync('/usr/bin/python3', [WALKER, 'dump'], { encoding: 'utf8', timeout: 30000 })
    .split('\n')
    .filter(Boolean)
    .map((line) => JSON.parse(line));

test('the chrome as assistive technology reads it: the product, its controls by name and role', async () => {
  const lines = dumpTree();
  const named = (role, name) => lines.some((node) => node.role === role && node.name === name);
  assert.ok(
    lines.some((node) => node.role === 'application' && node.name === PRODUCT_NAME),
    `the application is named as the product: ${JSON.stringify(lines.filter((n) => n.role === 'application'))}`,
  );
  for (const name of ['最小化', '最大化或还原', '关闭']) assert.ok(named('push button', name), `${name} button`);
  assert.ok(named('push button', '刷新客服后台'), 'the refresh button');
  assert.ok(
    lines.some((node) => node.role === 'push button' && node.name === '通知已开' && node.description),
    `the notification state, described: ${JSON.stringify(lines.filter((n) => n.role === 'push button'))}`,
  );
  // The reception status button, which opens its menu, says the state.
  assert.ok(
    lines.some((node) => node.name === '同步中' && node.role !== 'status bar'),
    `the reception status: ${JSON.stringify(lines.map((n) => [n.role, n.name]))}`,
  );
});

test('the reception status button says whether its menu is open', async () => {
  const statusButton = () => dumpTree().find((node) => node.role === 'combo box' && node.name === '同步中');
  const closed = await waitFor('the status button', statusButton);
  assert.ok(closed.states.includes('expandable'), `expandable: ${closed.states}`);
  assert.ok(!closed.states.includes('expanded'), `closed: ${closed.states}`);
  await session.click('.service-status-menu > button');
  await waitFor('the button read as expanded', () => statusButton()?.states.includes('expanded'));
  await session.click('.service-status-menu > button');
  await waitFor('the button read as collapsed', () => {
    const states = statusButton()?.states;
    return states && states.includes('expandable') && !states.includes('expanded');
  });
});

test("the back office's document is named by its own title; the application and the window by the product", async () => {
  await session.switchToFrame(0);
  try {
    await session.execute('location.assign("/")');
    await waitFor('the back office at its start page', () =>
      session.execute('return location.pathname === "/" && document.readyState === "complete"'),
    );
  } finally {
    await session.switchToFrame(null);
  }
  const documents = () => dumpTree().filter((node) => node.role === 'document web');
  await waitFor('the back office document read by its title', () => documents().some((node) => node.name === '后台'));
  const lines = dumpTree();
  assert.ok(
    lines.some((node) => node.role === 'application' && node.name === PRODUCT_NAME),
    'the application',
  );
  assert.ok(
    lines.some((node) => node.role === 'frame' && node.name === PRODUCT_NAME),
    `the window: ${JSON.stringify(lines.filter((n) => n.role === 'frame'))}`,
  );
  assert.deepEqual(
    documents()
      .filter((node) => node.name !== PRODUCT_NAME)
      .map((node) => node.name),
    ['后台'],
  );
});

// The screen reader's side of the chrome's announcements: the events it hears.
function startEventListener() {
  const listener = spawn('/usr/bin/python3', [WALKER, 'events'], { stdio: ['ignore', 'pipe', 'pipe'] });
  const events = [];
  let listening = false;
  let pending = '';
  listener.stdout.on('data', (chunk) => {
    pending += chunk;
    const lines = pending.split('\n');
    pending = lines.pop();
    for (const line of lines) {
      if (line === 'listening') listening = true;
      else if (line) events.push(JSON.parse(line));
    }
  });
  return { events, listening: () => listening, stop: () => listener.kill() };
}

const heard = (events, text) => events.some((event) => event.text.includes(text) || event.detail.includes(text));

test('a new reception state, going offline and a failed toggle are heard, not only seen', async () => {
  const since = (mark, text) => heard(listener.events.slice(mark), text);
  // The back office tells its state, and refuses the pause it is asked for.
  await session.switchToFrame(0);
  await session.execute(`
    addEventListener('message', (event) => {
      if (event.source !== parent || event.data?.type !== 'HELMARK_DESKTOP_SERVICE_TOGGLE') return;
      parent.postMessage({ type: 'HELMARK_DESKTOP_SERVICE_TOGGLE_RESULT', payload: { ok: false, error: '后台拒绝了暂停' } }, '*');
    });
    parent.postMessage({ type: 'HELMARK_DESKTOP_SERVICE_STATUS',
      payload: { staffId: 'agent-7', status: 'online', servicePaused: false, isActive: true } }, '*');`);
  await session.switchToFrame(null);
  await waitFor('the new state heard', () => since(0, '接待状态：在线接待'));

  const offline = listener.events.length;
  execFileSync('ip', ['route', 'del', 'default']);
  let online;
  try {
    await waitFor('going offline heard', () => since(offline, '接待状态：网络离线'), { timeout: 30000 });
    await waitFor('the offline banner heard', () => since(offline, '当前网络不可用'));
  } finally {
    online = listener.events.length;
    execFileSync('ip', ['route', 'add', ...process.env.HELMARK_E2E_ROUTE.split(' ')]);
  }
  await waitFor('back online heard', () => since(online, '接待状态：在线接待'), { timeout: 30000 });

  const toggled = listener.events.length;
  await session.click('.service-status-menu > button');
  await session.click('.service-popover [role="menuitem"]');
  await waitFor('the refusal heard', () => since(toggled, '后台拒绝了暂停'));
});
