// The parts the end-to-end tests run against, started and stopped in one place.
import { before, after } from 'node:test';
import { WebDriverSession, freshProfile } from './host.mjs';
import { startBackOffice } from './backOffice.mjs';
import { startNotificationServer } from './notificationServer.mjs';
import { installFakeBrowser } from './fakeBrowser.mjs';
import { findWindow } from './x11.mjs';
import { waitFor } from './wait.mjs';

// The host under WebDriver, started with the options of WebDriverSession.start
// (and with `fakeBrowser`, a fake default browser in its profile), once the
// bridge is in its page and its window is known.
export async function startHost({ fakeBrowser = false, ...options } = {}) {
  const profile = options.profile ?? freshProfile();
  const browser = fakeBrowser ? installFakeBrowser(profile) : undefined;
  const session = await WebDriverSession.start({ ...options, profile, env: { ...options.env, ...browser?.env } });
  try {
    await waitFor('the bridge', () => session.execute('return typeof window.__HELMARK_HOST__?.invoke === "function"'));
    const windowId = await findWindow(undefined, session.hostPid());
    return { session, windowId, browser, profile };
  } catch (error) {
    await session.close();
    throw error;
  }
}

// Hooks in the calling file or describe block: before its tests they start the
// parts asked for, and after them stop what was started, the last first.
//   pages          the test back office, serving these pages ({ address: content })
//   notifications  a notification server on the session bus (true, or its options)
//   host           the host (true, startHost's options, or a function giving them
//                  when the parts start: after the back office and the server)
//   ready(parts)   waits until the page is as the tests need it
// `use`, if given, is handed { backOffice, server, session, windowId, browser,
// profile } before `ready` runs.
export function useFixture({ pages, notifications, host, ready }, use) {
  const parts = {};
  before(async () => {
    if (pages) {
      parts.backOffice = await startBackOffice();
      for (const [address, content] of Object.entries(pages)) parts.backOffice.page(address, content);
    }
    if (notifications) parts.server = await startNotificationServer(notifications === true ? {} : notifications);
    if (host) {
      const options = typeof host === 'function' ? host() : host === true ? {} : host;
      Object.assign(parts, await startHost(options));
    }
    use?.(parts);
    await ready?.(parts);
  });
  after(async () => {
    await parts.session?.close();
    await parts.server?.stop();
    await parts.backOffice?.close();
  });
}
