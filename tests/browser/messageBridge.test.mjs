// The message bridge in Chromium: an HTTPS test back office at
// https://admin.helmark.test posts real structured-clone messages to the
// built shell, and a frame of another origin inside it tries the same.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { screenshot, startSession, waitForFrameLoaded } from './support/session.mjs';

// The back office records the messages the shell sends it and answers a
// pause or resume request with a successful result.
const BACK_OFFICE_PAGE = `<!doctype html><meta charset="utf-8"><title>后台</title>
<body style="margin:0;font:16px sans-serif;padding:24px">测试后台首页
<iframe id="foreign" src="https://evil.example.test/widget" style="width:10px;height:10px;border:0"></iframe>
<script>
window.received = [];
window.answerToggles = true;
addEventListener('message', (event) => {
  if (event.source !== parent) return;
  received.push({ origin: event.origin, data: event.data });
  if (answerToggles && event.data && event.data.type === 'HELMARK_DESKTOP_SERVICE_TOGGLE') {
    parent.postMessage({ type: 'HELMARK_DESKTOP_SERVICE_TOGGLE_RESULT',
      payload: { ok: true, status: 'online', servicePaused: event.data.payload.servicePaused } }, '*');
  }
});
</script>`;
const FOREIGN_PAGE = '<!doctype html><meta charset="utf-8"><body>widget</body>';
const OTHER_SUBDOMAIN_PAGE = '<!doctype html><meta charset="utf-8"><body>help</body>';

const STATUS = { staffId: 'agent-7', status: 'online', servicePaused: false, isActive: true, imConnected: true };

let session;
let openShell;

before(async () => {
  session = await startSession();
  ({ openShell } = session);
  session.backOffice.pages.set('admin.helmark.test/', () => BACK_OFFICE_PAGE);
  session.backOffice.pages.set('evil.example.test/widget', () => FOREIGN_PAGE);
  session.backOffice.pages.set('www.helmark.test/help', () => OTHER_SUBDOMAIN_PAGE);
});

after(async () => {
  await session?.close();
});

let shell;
beforeEach(async (t) => {
  shell = await openShell();
  await waitForFrameLoaded(shell.page);
  t.after(() => shell.context.close());
});

function backOfficeFrame() {
  return shell.page.frames().find((f) => f.url() === 'https://admin.helmark.test/');
}
function foreignFrame() {
  return shell.page.frames().find((f) => f.url().startsWith('https://evil.example.test/'));
}

// Posts from inside a framed document to the shell's window.
async function post(frame, data) {
  await frame.waitForLoadState();
  await frame.evaluate((message) => window.top.postMessage(message, '*'), data);
}

const label = () => shell.page.locator('.service-status-menu > button').textContent();
const themeClass = () => shell.page.locator('main').getAttribute('class');

async function waitForLabel(text) {
  await shell.page.waitForFunction(
    (t) => document.querySelector('.service-status-menu > button').textContent === t,
    text,
  );
}

describe('inbound messages', () => {
  test('theme: the back office switches it; another origin cannot', async () => {
    await post(foreignFrame(), { type: 'HELMARK_DESKTOP_THEME', payload: { theme: 'dark' } });
    await post(backOfficeFrame(), { type: 'HELMARK_DESKTOP_THEME', payload: { theme: 'Dark' } });
    await post(backOfficeFrame(), JSON.stringify({ type: 'HELMARK_DESKTOP_THEME', payload: { theme: 'dark' } }));
    // A later accepted message proves the earlier ones were handled (in order) and dropped.
    await post(backOfficeFrame(), { type: 'HELMARK_DESKTOP_SERVICE_STATUS', payload: STATUS });
    await waitForLabel('在线接待');
    assert.equal(await themeClass(), 'app-shell app-shell-light');
    await post(backOfficeFrame(), { type: 'HELMARK_DESKTOP_THEME', payload: { theme: 'dark' } });
    await shell.page.waitForSelector('main.app-shell-dark');
    await screenshot(shell.page, 'message-bridge-dark-online');
  });

  test('status: shown from the back office, ignored from another origin or when malformed', async () => {
    await post(foreignFrame(), { type: 'HELMARK_DESKTOP_SERVICE_STATUS', payload: { ...STATUS, servicePaused: true } });
    await post(backOfficeFrame(), {
      type: 'HELMARK_DESKTOP_SERVICE_STATUS',
      payload: { ...STATUS, imConnected: null },
    });
    await post(backOfficeFrame(), { type: 'HELMARK_DESKTOP_SERVICE_STATUS', payload: { ...STATUS, staffId: ' ' } });
    await post(backOfficeFrame(), { type: 'HELMARK_DESKTOP_THEME', payload: { theme: 'dark' } });
    await shell.page.waitForSelector('main.app-shell-dark');
    assert.equal(await label(), '同步中');
    await post(backOfficeFrame(), {
      type: 'HELMARK_DESKTOP_SERVICE_STATUS',
      payload: { ...STATUS, imConnected: false, imError: null },
    });
    await waitForLabel('消息通道未连接');
    assert.equal(
      await shell.page.locator('.service-status-menu > button').getAttribute('class'),
      'status service offline',
    );
  });

  test('toggle results from another origin do not end a pending request', async () => {
    await post(backOfficeFrame(), { type: 'HELMARK_DESKTOP_SERVICE_STATUS', payload: STATUS });
    await waitForLabel('在线接待');
    await backOfficeFrame().evaluate(() => (window.answerToggles = false));
    await shell.page.click('.service-status-menu > button');
    await shell.page.click('.service-popover > button');
    await backOfficeFrame().waitForFunction(() => window.received.length === 1);
    await post(foreignFrame(), {
      type: 'HELMARK_DESKTOP_SERVICE_TOGGLE_RESULT',
      payload: { ok: false, error: '伪造' },
    });
    await post(backOfficeFrame(), {
      type: 'HELMARK_DESKTOP_SERVICE_TOGGLE_RESULT',
      payload: { ok: 'true', status: 'online', servicePaused: true },
    });
    await post(backOfficeFrame(), { type: 'HELMARK_DESKTOP_THEME', payload: { theme: 'dark' } });
    await shell.page.waitForSelector('main.app-shell-dark');
    assert.equal(await shell.page.locator('.service-status-menu > button svg.spin').count(), 1);
    await post(backOfficeFrame(), {
      type: 'HELMARK_DESKTOP_SERVICE_TOGGLE_RESULT',
      payload: { ok: false, error: ' 后台暂时无法暂停 ' },
    });
    await shell.page.waitForFunction(() => !document.querySelector('.service-status-menu > button svg.spin'));
    await shell.page.click('.service-status-menu > button');
    assert.equal(await shell.page.locator('.service-popover em').textContent(), ' 后台暂时无法暂停 ');
    assert.equal(await shell.page.locator('.service-popover > button').isEnabled(), true);
  });
});

describe('pause and resume', () => {
  test('the request reaches the back office with its payload, and the answer is shown', async () => {
    await post(backOfficeFrame(), { type: 'HELMARK_DESKTOP_SERVICE_STATUS', payload: STATUS });
    await waitForLabel('在线接待');
    await shell.page.click('.service-status-menu > button');
    await shell.page.waitForSelector('.service-popover');
    await screenshot(shell.page, 'popover-online');
    await shell.page.click('.service-popover > button');
    await waitForLabel('暂停接待');
    const received = await backOfficeFrame().evaluate(() => received);
    assert.deepEqual(received, [
      {
        origin: session.shellOrigin,
        data: { type: 'HELMARK_DESKTOP_SERVICE_TOGGLE', payload: { servicePaused: true } },
      },
    ]);
    assert.equal(await shell.page.locator('.service-popover').count(), 0);
    assert.equal(
      await shell.page.locator('.service-status-menu > button').getAttribute('class'),
      'status service paused',
    );

    await shell.page.click('.service-status-menu > button');
    assert.equal(await shell.page.locator('.service-popover > button').textContent(), '恢复接待');
    await shell.page.click('.service-popover > button');
    await waitForLabel('在线接待');
    assert.deepEqual(
      (await backOfficeFrame().evaluate(() => received)).map((m) => m.data.payload),
      [{ servicePaused: true }, { servicePaused: false }],
    );
  });

  test('a request is addressed to the frame address the shell set, not where the frame went since', async () => {
    await post(backOfficeFrame(), { type: 'HELMARK_DESKTOP_SERVICE_STATUS', payload: STATUS });
    await waitForLabel('在线接待');
    // The back office navigates its frame to another (trusted) origin.
    const navigated = shell.page.waitForEvent('framenavigated', {
      predicate: (f) => f.url() === 'https://www.helmark.test/help',
    });
    await backOfficeFrame().evaluate(() => (location.href = 'https://www.helmark.test/help'));
    const moved = await navigated;
    await moved.waitForLoadState();
    await moved.evaluate(() => {
      window.received = [];
      addEventListener('message', (event) => window.received.push(event.data));
    });
    await shell.page.click('.service-status-menu > button');
    await shell.page.click('.service-popover > button');
    // The platform drops the request; the shell keeps waiting.
    await post(moved, { type: 'HELMARK_DESKTOP_THEME', payload: { theme: 'dark' } });
    await shell.page.waitForSelector('main.app-shell-dark');
    assert.deepEqual(await moved.evaluate(() => window.received), []);
    assert.equal(await shell.page.locator('.service-status-menu > button svg.spin').count(), 1);
    assert.equal(await label(), '在线接待');
  });
});
