// Notifications in Chromium with a fake host: a message from the HTTPS test
// back office becomes a notification record for the host, the test button
// shows the permission state, and a click event delivered on the host's
// channel moves the frame and brings the window forward.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { hostCalls } from './support/fakeHost.mjs';
import { screenshot, startSession, waitForFrameLoaded } from './support/session.mjs';

const page = (text) =>
  `<!doctype html><meta charset="utf-8"><body style="margin:0;padding:24px;font:16px sans-serif">${text}</body>`;

let session;

before(async () => {
  session = await startSession();
  session.backOffice.pages.set('admin.helmark.test/', () => page('测试后台首页'));
  session.backOffice.pages.set('admin.helmark.test/tickets', (url) =>
    page(`工单 ${url.searchParams.get('ticket_id') ?? '列表'}`),
  );
});

after(async () => {
  await session?.close();
});

function backOfficeFrame(p) {
  return p.frames().find((f) => f.url() === 'https://admin.helmark.test/');
}

async function postFromBackOffice(p, data) {
  await backOfficeFrame(p).evaluate((message) => window.top.postMessage(message, '*'), data);
}

async function waitForCall(p, command, count = 1) {
  await p.waitForFunction(
    ([c, n]) => window.__fakeHost.calls.filter((call) => call.command === c).length >= n,
    [command, count],
  );
}

const notificationLabel = (p) => p.locator('nav > button.status.native').textContent();

describe('notification messages', () => {
  test('a message from the back office reaches the host as a notification record', async () => {
    const { context, page: p } = await session.openShell({ host: { permission: 'granted' } });
    await waitForFrameLoaded(p);
    await p.waitForFunction(() => document.querySelector('nav > button.status.native').textContent === '通知已开');
    await postFromBackOffice(p, {
      type: 'HELMARK_DESKTOP_NOTIFICATION',
      payload: {
        title: ' 新的客户消息 ',
        body: '访客：你好',
        ticketId: 1024,
        channelType: 0,
        url: '',
        eventType: 'message.created',
      },
    });
    await waitForCall(p, 'notification|showNativeNotification');
    const [call] = await hostCalls(p, 'notification').then((calls) =>
      calls.filter((c) => c.command === 'notification|showNativeNotification'),
    );
    assert.deepEqual(call.args, {
      options: {
        id: 1083068130,
        title: '新的客户消息',
        body: '访客：你好',
        autoCancel: true,
        silent: false,
        extra: {
          tag: '',
          channelId: '',
          channelType: 0,
          url: '',
          ticketId: 1024,
          notificationId: '',
          eventType: 'message.created',
        },
      },
    });
    await context.close();
  });

  test('refused permission: the label turns "通知被拦截" and nothing is shown', async () => {
    const { context, page: p } = await session.openShell({
      host: { answers: { 'notification|requestNotificationPermission': { value: 'denied' } } },
    });
    await p.waitForFunction(() => document.querySelector('nav > button.status.native').textContent === '通知被拦截');
    await waitForFrameLoaded(p);
    await postFromBackOffice(p, { type: 'HELMARK_DESKTOP_NOTIFICATION', payload: { title: 'x' } });
    await waitForCall(p, 'notification|requestNotificationPermission', 2);
    assert.equal((await hostCalls(p)).filter((c) => c.command === 'notification|showNativeNotification').length, 0);
    assert.equal(await p.locator('nav > button.status.native').getAttribute('class'), 'status native blocked');
    await context.close();
  });

  test('the test button shows the test notification and "通知已开"', async () => {
    const { context, page: p } = await session.openShell({
      host: { answers: { 'notification|queryNotificationPermission': { hold: true } } },
    });
    assert.equal(await notificationLabel(p), '通知待授权');
    await p.evaluate(() => (window.__fakeHost.answers['notification|queryNotificationPermission'] = { value: true }));
    await p.click('nav > button.status.native');
    await waitForCall(p, 'notification|showNativeNotification');
    await p.waitForFunction(() => document.querySelector('nav > button.status.native').textContent === '通知已开');
    const shown = (await hostCalls(p)).find((c) => c.command === 'notification|showNativeNotification');
    assert.equal(shown.args.options.title, '琪羽SDK客服工作台');
    assert.equal(shown.args.options.extra.url, '/tickets');
    await context.close();
  });
});

describe('a click on a notification', () => {
  test('moves the frame to the ticket with the loading panel and brings the window forward', async () => {
    const { context, page: p, errors } = await session.openShell({ host: { permission: 'granted' } });
    await waitForFrameLoaded(p);
    await postFromBackOffice(p, {
      type: 'HELMARK_DESKTOP_SERVICE_STATUS',
      payload: { staffId: 'a-1', status: 'online', servicePaused: false, isActive: true },
    });
    await p.waitForFunction(() => document.querySelector('.service-status-menu > button').textContent === '在线接待');
    await p.click('.service-status-menu > button');
    await waitForCall(p, 'notification|listen_notification_actions');
    const listen = (await hostCalls(p)).find((c) => c.command === 'notification|listen_notification_actions');
    assert.equal(listen.args.event, 'actionPerformed');

    const navigated = p.waitForEvent('framenavigated', {
      predicate: (f) => f.url() === 'https://admin.helmark.test/tickets?ticket_id=A+1',
    });
    await p.evaluate(
      (id) => window.__fakeHost.send(id, { actionTypeId: 'default', id: 7, extra: { url: ' ', ticketId: 'A 1' } }),
      listen.args.handler,
    );
    const frame = await navigated;
    assert.equal(await p.locator('.service-popover').count(), 0);
    assert.equal(await p.locator('.service-status-menu > button').textContent(), '同步中');
    await waitForFrameLoaded(p);
    assert.equal(await frame.locator('body').textContent(), '工单 A 1');
    await waitForCall(p, 'window|focusWindow');
    assert.deepEqual(
      (await hostCalls(p, 'window')).map((c) => [c.command, c.args]),
      [
        ['window|showWindow', { label: 'main' }],
        ['window|unminimizeWindow', { label: 'main' }],
        ['window|focusWindow', { label: 'main' }],
      ],
    );
    assert.deepEqual(errors, []);
    await screenshot(p, 'notification-target');
    await context.close();
  });

  test('a host that refuses the binding: one console error, and no window commands', async () => {
    const {
      context,
      page: p,
      consoleErrors,
    } = await session.openShell({
      host: {
        permission: 'granted',
        answers: {
          'notification|listen_notification_actions': {
            error: 'Command notification|listen_notification_actions not found',
          },
          'notification|listenNotificationActions': {
            error: 'Command notification|listenNotificationActions not allowed by ACL',
          },
        },
      },
    });
    await waitForCall(p, 'notification|listenNotificationActions');
    await p.waitForFunction(() => document.querySelector('nav > button.status.native').textContent === '通知已开');
    await waitForFrameLoaded(p);
    assert.deepEqual(
      consoleErrors.filter((text) => text.startsWith('Failed to bind')),
      ['Failed to bind native notification action: Command notification|listenNotificationActions not allowed by ACL'],
    );
    assert.deepEqual(await hostCalls(p, 'window'), []);
    await context.close();
  });
});
