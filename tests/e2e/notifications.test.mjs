// Desktop notifications on the real host: from a back-office message to a
// notification on the session bus, and from its click back to the window.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { WebDriverSession } from './support/host.mjs';
import { startNotificationServer } from './support/notificationServer.mjs';
import { useFixture } from './support/fixtures.mjs';
import { netWmState } from './support/x11.mjs';
import { waitFor } from './support/wait.mjs';

useFixture({
  pages: {
    'https://admin.helmark.test/': '<!doctype html><meta charset="utf-8"><title>后台</title>',
    'https://admin.helmark.test/tickets': '<!doctype html><meta charset="utf-8"><title>工单</title>',
  },
});

const label = (session) => session.execute('return document.querySelector("button.native")?.textContent');
const frameSrc = (session) => session.execute('return document.querySelector("iframe.admin-frame").src');

// Posts a bridge message from inside the framed back office.
async function postFromBackOffice(session, message) {
  await session.switchToFrame(0);
  await waitFor('the back office document', () => session.execute('return document.readyState === "complete"'));
  await session.execute('parent.postMessage(arguments[0], "*")', message);
  await session.switchToFrame(null);
}

const activeWindow = () => {
  const out = execFileSync('xprop', ['-root', '_NET_ACTIVE_WINDOW'], { encoding: 'utf8' });
  return Number.parseInt(out.split('#')[1], 16);
};

describe('with a notification server', () => {
  let server;
  let session;
  let windowId;
  useFixture({ notifications: true, host: true }, (parts) => ({ server, session, windowId } = parts));

  test('the permission reads enabled and the test button shows a notification', async () => {
    await waitFor('the enabled label', async () => (await label(session)) === '通知已开');
    await session.click('button.native');
    const call = await waitFor('the test notification', () => server.notifyCalls()[0]);
    assert.match(call, /琪羽SDK客服工作台/);
    assert.match(call, /系统通知已开启。点击通知会回到客服后台。/);
    assert.match(call, /"sound-name": "message-new-instant"/, 'the sound of a new instant message');
    assert.doesNotMatch(call, /suppress-sound/);
  });

  test('a back-office notification is shown, and its click brings the window back at the ticket', async () => {
    const before = server.notifyCalls().length;
    const title = '新消息 "客户" </script> \u2028 end';
    await postFromBackOffice(session, {
      type: 'HELMARK_DESKTOP_NOTIFICATION',
      payload: { title, body: '客户：你好', ticketId: 'T 42&中' },
    });
    const call = await waitFor('the Notify call', () => server.notifyCalls()[before]);
    assert.ok(call.includes('客户：你好'), call);
    assert.match(call, /"category": "im\.received"/, 'a message to the agent, as the desktop groups it');
    assert.match(call, /"sound-name": "message-new-instant"/, 'the sound of a new instant message');
    assert.doesNotMatch(call, /suppress-sound/);
    assert.ok(call.includes('"default"') || call.includes("'default'"), `a default action: ${call}`);

    execFileSync('xdotool', ['windowminimize', windowId]);
    await waitFor('minimised', () => netWmState(windowId).includes('_NET_WM_STATE_HIDDEN'));
    server.invokeAction(before + 1);
    await waitFor(
      'the frame at the ticket page',
      async () => (await frameSrc(session)) === 'https://admin.helmark.test/tickets?ticket_id=T+42%26%E4%B8%AD',
    );
    await waitFor('restored', () => !netWmState(windowId).includes('_NET_WM_STATE_HIDDEN'));
    await waitFor('focused', () => activeWindow() === Number(windowId));
    assert.equal(await session.execute('return location.href'), 'helmark://localhost/');
  });

  test('a click on a notification for a foreign address opens the back office home', async () => {
    await postFromBackOffice(session, {
      type: 'HELMARK_DESKTOP_NOTIFICATION',
      payload: { title: '外部链接', url: 'https://other.test/phish' },
    });
    const id = await waitFor('the Notify call', () => {
      const calls = server.notifyCalls();
      return calls.at(-1)?.includes('外部链接') && calls.length;
    });
    await session.execute('document.querySelector("iframe.admin-frame").dataset.before = "1"');
    server.invokeAction(id);
    await waitFor('a new frame at the home page', () =>
      session.execute(
        'const f = document.querySelector("iframe.admin-frame"); return !f.dataset.before && f.src === "https://admin.helmark.test/"',
      ),
    );
  });

  test('the shim reads granted, and channel messages from the host arrive intact', async () => {
    assert.equal(await session.execute('return Notification.permission'), 'granted');
    const extra = { text: 'a"b\'c</script><!-- \u2028\u2029 客服 😀 \\', n: 42, nested: { list: [1, 'x', null] } };
    await session.executeAsync(`const done = arguments[0];
      window.__events = [];
      const channel = window.__HELMARK_HOST__.createChannel((message) => window.__events.push(message));
      window.__HELMARK_HOST__.invoke('notification|listen_notification_actions', { event: 'actionPerformed', handler: channel })
        .then(done, done);`);
    await session.execute('new Notification("完整性", { id: 77, body: "检查", extra: arguments[0] })', extra);
    const id = await waitFor('the Notify call', () => {
      const calls = server.notifyCalls();
      return calls.at(-1)?.includes('完整性') && calls.length;
    });
    server.invokeAction(id);
    const events = await waitFor('the channel message', () =>
      session.execute('return window.__events.length > 0 && window.__events'),
    );
    assert.deepEqual(events, [{ actionTypeId: 'default', id: 77, extra }]);
  });

  test('a signal for a notification that is not ours changes nothing', async () => {
    await session.execute('document.querySelector("iframe.admin-frame").dataset.marker = "kept"');
    server.invokeAction(9999);
    // A notification that is ours, clicked afterwards, proves the first signal was handled.
    await postFromBackOffice(session, {
      type: 'HELMARK_DESKTOP_NOTIFICATION',
      payload: { title: '第二条', ticketId: '7' },
    });
    const id = await waitFor('the Notify call', () => {
      const calls = server.notifyCalls();
      return calls.at(-1)?.includes('第二条') && calls.length;
    });
    server.invokeAction(id);
    await waitFor(
      'the frame at ticket 7',
      async () => (await frameSrc(session)) === 'https://admin.helmark.test/tickets?ticket_id=7',
    );
  });
});

describe('with a notification server that renders markup and links', () => {
  test('titles and bodies arrive as plain text: the body escaped, no live link', async () => {
    const server = await startNotificationServer({ capabilities: 'body body-markup body-hyperlinks actions' });
    const session = await WebDriverSession.start();
    try {
      await waitFor('the enabled label', async () => (await label(session)) === '通知已开');
      const body = '<a href="file:///etc/passwd">点我</a> & <img src=https://other.test/x.png>';
      await postFromBackOffice(session, {
        type: 'HELMARK_DESKTOP_NOTIFICATION',
        payload: { title: '<b>访客</b>', body },
      });
      const call = await waitFor('the Notify call', () => server.notifyCalls().find((c) => c.includes('访客')));
      assert.ok(
        call.includes(
          '"&lt;a href=&quot;file:///etc/passwd&quot;&gt;点我&lt;/a&gt; &amp; &lt;img src=https://other.test/x.png&gt;"',
        ),
        call,
      );
      assert.ok(!call.includes('<a '), call);
      // The summary is plain text by the protocol's own rule.
      assert.ok(call.includes('"<b>访客</b>"'), call);
    } finally {
      await session.close();
      await server.stop();
    }
  });
});

describe('with a notification server that plays sounds', () => {
  let server;
  let session;
  useFixture(
    { notifications: { capabilities: 'body actions sound' }, host: true },
    (parts) => ({ server, session } = parts),
  );

  test('a message names its sound; a silent one asks for none', async () => {
    await waitFor('the enabled label', async () => (await label(session)) === '通知已开');
    await postFromBackOffice(session, { type: 'HELMARK_DESKTOP_NOTIFICATION', payload: { title: '有声消息' } });
    const call = await waitFor('the Notify call', () => server.notifyCalls().find((c) => c.includes('有声消息')));
    assert.match(call, /"sound-name": "message-new-instant"/, call);
    assert.doesNotMatch(call, /suppress-sound/, call);

    await session.execute('new Notification("无声消息", { silent: true })');
    const silent = await waitFor('the Notify call', () => server.notifyCalls().find((c) => c.includes('无声消息')));
    assert.doesNotMatch(silent, /sound-name/, silent);
    assert.match(silent, /"suppress-sound": True/, silent);
  });
});

describe('without a notification server', () => {
  test('the state reads blocked and the window stays responsive', async () => {
    const session = await WebDriverSession.start();
    try {
      await waitFor('the blocked label', async () => (await label(session)) === '通知被拦截', { timeout: 20000 });
      const answer = await session.executeAsync(`const done = arguments[0];
        window.__HELMARK_HOST__.invoke('window|showWindow', { label: 'main' }).then(() => done('answered'), done);`);
      assert.equal(answer, 'answered');
    } finally {
      await session.close();
    }
  });
});
