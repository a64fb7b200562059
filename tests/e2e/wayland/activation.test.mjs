// A notification click under Wayland: the activation token the notification
// server hands over with the click lets the covered host window come forward.
import { test, before, after } from 'node:test';
import { startNotificationServer } from '../support/notificationServer.mjs';
import { waitFor } from '../support/wait.mjs';
import { startHost, startCoverWindow, viewOf } from './support/sway.mjs';

let server;
let host;
before(async () => {
  server = await startNotificationServer();
  host = await startHost();
});
after(async () => {
  await host?.session.close();
  await server?.stop();
});

test('a click with the server activation token brings the covered window forward and focused', async () => {
  const cover = await startCoverWindow(1920, 1080);
  try {
    await host.session.execute('new Notification("新消息", { id: 1, body: "客户：你好" })');
    const id = await waitFor('the Notify call', () => server.notifyCalls().length);
    // The token comes from the compositor, for the focused window, as a
    // notification server that is part of the desktop gets one for its click.
    server.invokeAction(id, 'default', { activationToken: await cover.token() });
    await waitFor('the host focused', () => viewOf(host.pid)?.focused);
  } finally {
    await cover.stop();
  }
});
