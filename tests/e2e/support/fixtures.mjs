// A WebDriver session on the host with a fake default browser, ready to use:
// the bridge is in the page and the window is known.
import { WebDriverSession, freshProfile } from './host.mjs';
import { installFakeBrowser } from './fakeBrowser.mjs';
import { findWindow } from './x11.mjs';
import { waitFor } from './wait.mjs';

export async function startHostWithFakeBrowser() {
  const profile = freshProfile();
  const browser = installFakeBrowser(profile);
  const session = await WebDriverSession.start({ profile, env: browser.env });
  await waitFor('the bridge', () => session.execute('return typeof window.__HELMARK_HOST__?.invoke === "function"'));
  const windowId = await findWindow(undefined, session.hostPid());
  return { session, browser, windowId };
}
