// An agent's day on the real host, against the demo back office: the page's
// own controls drive the status, the answers, the theme and the notifications,
// and the agent's clicks go through the real window, bridge and session bus.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { freshProfile } from './support/host.mjs';
import { startDemoBackOffice } from '../../demo/server.mjs';
import { startNotificationServer } from './support/notificationServer.mjs';
import { startHost, useFixture } from './support/fixtures.mjs';
import { netWmState, screenPoint } from './support/x11.mjs';
import { waitFor } from './support/wait.mjs';

const HOME = 'https://admin.helmark.test/';
const requests = [];
let backOffice;
let notifications;

before(async () => {
  backOffice = await startDemoBackOffice({
    cert: process.env.HELMARK_TEST_CERT,
    key: process.env.HELMARK_TEST_KEY,
    address: '127.0.0.2',
    port: 443,
    log: (request) => requests.push(request),
  });
  notifications = await startNotificationServer();
});
after(async () => {
  await notifications?.stop();
  await backOffice?.close();
});

const statusLabel = (session) =>
  session.execute('return document.querySelector(".service-status-menu > button").textContent');
const statusSpins = (session) =>
  session.execute('return !!document.querySelector(".service-status-menu > button svg.spin")');
const popover = (session) =>
  session.execute(`const p = document.querySelector(".service-popover");
    return p && { error: p.querySelector("em")?.textContent ?? null, toggle: p.querySelector("button").textContent,
                  disabled: p.querySelector("button").disabled };`);
const frameSrc = (session) => session.execute('return document.querySelector("iframe.admin-frame").src');

// Runs `steps` with script execution and clicks inside the framed back office,
// once its page has started.
async function inBackOffice(session, steps) {
  // Right after a start the shell may not have put its frame in yet.
  await waitFor('the back-office frame', () => session.switchToFrame(0).then(() => true));
  try {
    await waitFor('the demo page', () =>
      session.execute('return document.readyState === "complete" && !!document.getElementById("presets").firstChild'),
    );
    return await steps();
  } finally {
    await session.switchToFrame(null);
  }
}

const clickInBackOffice = (session, selector) => inBackOffice(session, () => session.click(selector));

async function openPopover(session) {
  if (!(await popover(session))) await session.click('.service-status-menu > button');
  return waitFor('the popover', () => popover(session));
}

async function closePopover(session) {
  if (await popover(session)) await session.click('.service-status-menu > button');
}

// A real pointer click on an element of the shell page, through the X server.
async function clickOnScreen(session, windowId, selector) {
  const point = await screenPoint(session, windowId, selector);
  execFileSync('xdotool', ['mousemove', String(point.x), String(point.y), 'click', '1']);
}

const startSession = (profile = freshProfile()) => startHost({ profile, fakeBrowser: true });

describe('a working session', () => {
  let session;
  let browser;
  let windowId;
  useFixture({ host: { fakeBrowser: true } }, (parts) => ({ session, browser, windowId } = parts));

  test('start: the loading panel gives way to the back office, whose status arrives', async () => {
    await waitFor('the back office in the frame', async () => (await frameSrc(session)) === HOME);
    await waitFor('the loading panel gone', () => session.execute('return !document.querySelector(".loading-panel")'));
    await waitFor('the reported status', async () => (await statusLabel(session)) === '在线接待');
    assert.ok(
      requests.some((r) => r.path === '/app.js'),
      'the demo page ran in the frame',
    );
  });

  test('every presentation that a reported status gives can be reached from the demo page', async () => {
    for (const label of [
      '忙碌中',
      '未接入接待',
      '暂停接待',
      '账号停用',
      '消息通道连接中',
      '消息通道未连接',
      '在线接待',
    ]) {
      await clickInBackOffice(session, `[data-preset="${label}"]`);
      await waitFor(`the label ${label}`, async () => (await statusLabel(session)) === label);
    }
    // A page that posts nothing after the shell's refresh leaves the shell without a status.
    await clickInBackOffice(session, '#status-silent');
    await session.click('button[title="刷新客服后台"]');
    await waitFor('the syncing label', async () => (await statusLabel(session)) === '同步中');
    assert.equal((await openPopover(session)).disabled, true);
    await closePopover(session);
    await clickInBackOffice(session, '#status-silent');
    await waitFor('the status again', async () => (await statusLabel(session)) === '在线接待');
  });

  test('pause and resume round trips through the back office', async () => {
    await inBackOffice(session, () =>
      session.execute(
        'const d = document.getElementById("answer-delay"); d.value = "200"; d.dispatchEvent(new Event("change"));',
      ),
    );
    for (const [action, after] of [
      ['暂停接待', '暂停接待'],
      ['恢复接待', '在线接待'],
    ]) {
      const shown = await openPopover(session);
      assert.deepEqual([shown.toggle, shown.disabled], [action, false]);
      await session.click('.service-popover > button');
      await waitFor('the popover closed', async () => !(await popover(session)));
      await waitFor(
        `the answered status ${after}`,
        async () => (await statusLabel(session)) === after && !(await statusSpins(session)),
      );
    }
  });

  test('a failed answer shows its error text in the popover and the toggle can be tried again', async () => {
    await clickInBackOffice(session, '#answer-fail-next');
    await openPopover(session);
    await session.click('.service-popover > button');
    await waitFor('the answer', async () => !(await statusSpins(session)));
    const shown = await openPopover(session);
    assert.deepEqual(shown, { error: '演示后台：本次切换失败，请稍后重试。', toggle: '暂停接待', disabled: false });
    assert.equal(await statusLabel(session), '在线接待');
    await closePopover(session);
  });

  test('a request still pending across a refresh of the frame ends with the next status', async () => {
    await inBackOffice(session, async () => {
      await session.execute(
        'const m = document.getElementById("answer-mode"); m.value = "none"; m.dispatchEvent(new Event("change"));',
      );
      await session.click('#status-silent');
    });
    await openPopover(session);
    await session.click('.service-popover > button');
    await waitFor('the pending glyph', () => statusSpins(session));
    await session.click('button[title="刷新客服后台"]');
    await waitFor('the syncing label', async () => (await statusLabel(session)) === '同步中');
    await inBackOffice(session, async () => {
      // The demo keeps its settings across the refresh; the request is still unanswered.
      assert.equal(await session.execute('return document.getElementById("status-silent").checked'), true);
    });
    assert.equal(await statusSpins(session), true);
    assert.equal((await openPopover(session)).disabled, true);
    await closePopover(session);
    await inBackOffice(session, async () => {
      await session.execute(
        'const m = document.getElementById("answer-mode"); m.value = "result"; m.dispatchEvent(new Event("change"));',
      );
      await session.click('#status-silent');
    });
    await waitFor(
      'the pending state ended by the status',
      async () => !(await statusSpins(session)) && (await statusLabel(session)) === '在线接待',
    );
  });

  test('the theme follows the back office both ways', async () => {
    const theme = () => session.execute('return document.querySelector("main.app-shell").className');
    await clickInBackOffice(session, '#theme-dark');
    await waitFor('the dark shell', async () => (await theme()) === 'app-shell app-shell-dark');
    await clickInBackOffice(session, '#theme-light');
    await waitFor('the light shell', async () => (await theme()) === 'app-shell app-shell-light');
  });

  test('going offline and back: the banner, the popover closes, and nothing reloads', async () => {
    const route = process.env.HELMARK_E2E_ROUTE.split(' ');
    const banner = () => session.execute('return !!document.querySelector(".offline-banner")');
    await waitFor('the online status', async () => (await statusLabel(session)) === '在线接待');
    await inBackOffice(session, () => session.execute('window.keptAcrossTheOutage = true'));
    await openPopover(session);
    execFileSync('ip', ['route', 'del', ...route]);
    try {
      await waitFor('the offline banner', () => banner());
      assert.equal(await statusLabel(session), '网络离线');
      assert.equal(await popover(session), null, 'going offline closes the popover');
      const offline = await openPopover(session);
      assert.deepEqual([offline.toggle, offline.disabled], ['暂停接待', true]);
      await closePopover(session);
    } finally {
      execFileSync('ip', ['route', 'replace', ...route]);
    }
    await waitFor('the banner gone', async () => !(await banner()));
    // The held status shows again at once, without a new message.
    assert.equal(await statusLabel(session), '在线接待');
    await inBackOffice(session, async () => {
      assert.equal(
        await session.execute('return window.keptAcrossTheOutage'),
        true,
        'the back office was not reloaded',
      );
    });
  });

  test('a notification clicked while minimised brings the window forward on its ticket', async () => {
    const before = notifications.notifyCalls().length;
    await clickInBackOffice(session, '#notify-ticket');
    const id = await waitFor(
      'the Notify call',
      () => notifications.notifyCalls().length > before && notifications.notifyCalls().length,
    );
    assert.match(notifications.notifyCalls()[id - 1], /新的客户消息/);
    execFileSync('xdotool', ['windowminimize', windowId]);
    await waitFor('minimised', () => netWmState(windowId).includes('_NET_WM_STATE_HIDDEN'));
    notifications.invokeAction(id);
    await waitFor(
      'the frame on the ticket page',
      async () => (await frameSrc(session)) === `${HOME}tickets?ticket_id=T-1024`,
    );
    await waitFor('restored', () => !netWmState(windowId).includes('_NET_WM_STATE_HIDDEN'));
    await inBackOffice(session, async () => {
      assert.equal(await session.execute('return document.getElementById("ticket-id").textContent'), 'T-1024');
    });
    // Open-in-browser now opens the ticket's address.
    await session.click('button[title="在浏览器打开"]');
    await waitFor('the ticket in the browser', () => browser.opened().includes(`${HOME}tickets?ticket_id=T-1024`));
  });

  test('notifications with a link and with no target open the link and the home page', async () => {
    for (const [button, target] of [
      ['#notify-url', `${HOME}tickets?ticket_id=T-2048`],
      ['#notify-plain', HOME],
    ]) {
      const before = notifications.notifyCalls().length;
      await clickInBackOffice(session, button);
      const id = await waitFor(
        'the Notify call',
        () => notifications.notifyCalls().length > before && notifications.notifyCalls().length,
      );
      await session.execute('document.querySelector("iframe.admin-frame").dataset.before = "1"');
      notifications.invokeAction(id);
      await waitFor(`a new frame at ${target}`, () =>
        session.execute(
          'const f = document.querySelector("iframe.admin-frame"); return !f.dataset.before && f.src === arguments[0]',
          target,
        ),
      );
    }
  });

  test('the test button, the company-site button and the window buttons', async () => {
    const before = notifications.notifyCalls().length;
    await session.click('button.native');
    await waitFor('the test notification', () =>
      notifications.notifyCalls()[before]?.includes('系统通知已开启。点击通知会回到客服后台。'),
    );
    assert.equal(await session.execute('return document.querySelector("button.native").textContent'), '通知已开');
    await session.click('button[title="公司官网"]');
    await waitFor('the company site in the browser', () => browser.opened().includes('https://www.helmark.test/'));
    // The window buttons take real pointer clicks (WebDriver waits on a window that changes state).
    await clickOnScreen(session, windowId, 'button[title="最大化/还原"]');
    await waitFor('maximised', () => netWmState(windowId).includes('_NET_WM_STATE_MAXIMIZED_VERT'));
    await clickOnScreen(session, windowId, 'button[title="最大化/还原"]');
    await waitFor('restored', () => !netWmState(windowId).includes('_NET_WM_STATE_MAXIMIZED_VERT'));
    await clickOnScreen(session, windowId, 'button[title="最小化"]');
    await waitFor('minimised', () => netWmState(windowId).includes('_NET_WM_STATE_HIDDEN'));
  });
});

test('a restart keeps the demo sign-in cookie', async () => {
  const profile = freshProfile();
  const first = await startSession(profile);
  try {
    await inBackOffice(first.session, async () => {
      await first.session.execute('document.getElementById("signin-name").value = "张三"');
      await first.session.click('#signin');
      await waitFor('signed in', () =>
        first.session.execute('return document.getElementById("cookie-session").textContent === "已登录：张三"'),
      );
    });
  } finally {
    await first.session.close();
  }
  const second = await startSession(profile);
  try {
    await inBackOffice(second.session, () =>
      waitFor('still signed in after the restart', () =>
        second.session.execute('return document.getElementById("cookie-session").textContent === "已登录：张三"'),
      ),
    );
  } finally {
    await second.session.close();
  }
});
