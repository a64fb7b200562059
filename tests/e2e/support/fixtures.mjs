// The test back office and a WebDriver session on the host with a fake
// default browser, ready to use: the bridge is in the page and the window is known.
import { WebDriverSession, freshProfile } from './host.mjs';
import { startBackOffice } from './backOffice.mjs';
import { installFakeBrowser } from './fakeBrowser.mjs';
import { findWindow } from './x11.mjs';
import { waitFor } from './wait.mjs';

export async function startHostWithFakeBrowser() {
  const backOffice = await startBackOffice();
  backOffice.page('https://admin.helmark.test/', '<!doctype html><title>back office</title>');
  let session;
  try {
    const profile = freshProfile();
    const browser = installFakeBrowser(profile);
    session = await WebDriverSession.start({ profile, env: browser.env });
    await waitFor('the bridge', () => session.execute('return typeof window.__HELMARK_HOST__?.invoke === "function"'));
    const windowId = await findWindow(undefined, session.hostPid());
    const close = async () => {
      await session.close();
      await backOffice.close();
    };
    return { backOffice, session, browser, windowId, close };
  } catch (error) {
    await session?.close();
    await backOffice.close();
    throw error;
  }
}
