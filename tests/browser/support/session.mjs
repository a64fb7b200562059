// One test file's world: the shell built with the test settings and served
// over http, the HTTPS test back office, and Chromium mapped onto it.
import path from 'node:path';
import { startBackOffice } from './backOffice.mjs';
import { launchChromium } from './browser.mjs';
import { addFakeHost } from './fakeHost.mjs';
import { buildShell, serveDirectory } from './shellBuild.mjs';

export async function startSession() {
  const build = buildShell();
  const shellServer = await serveDirectory(build.dir);
  const backOffice = await startBackOffice();
  const browser = await launchChromium(backOffice.port);

  // Opens the shell in a fresh context: inside a fake host unless `desktop` is
  // false. Resolves once the chrome has rendered (the frame may still load).
  async function openShell({ width = 1440, height = 900, colorScheme = 'light', desktop = true, host = {} } = {}) {
    const context = await browser.newContext({ viewport: { width, height }, colorScheme, ignoreHTTPSErrors: true });
    if (desktop) await addFakeHost(context, host);
    const page = await context.newPage();
    const errors = [];
    const consoleErrors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error') consoleErrors.push(message.text());
    });
    await page.goto(shellServer.url, { waitUntil: 'domcontentloaded' });
    await page.waitForSelector('main.app-shell');
    return { context, page, errors, consoleErrors };
  }

  return {
    shellOrigin: new URL(shellServer.url).origin,
    backOffice,
    openShell,
    async close() {
      await browser.close();
      await backOffice.close();
      await shellServer.close();
      build.remove();
    },
  };
}

export async function screenshot(page, name) {
  const dir = process.env.HELMARK_SCREENSHOT_DIR;
  if (dir) await page.screenshot({ path: path.join(dir, `${name}.png`) });
}

export async function waitForFrameLoaded(page) {
  await page.waitForSelector('.loading-panel', { state: 'detached' });
}
