// Run in a network namespace of its own (unshare -n), as root: the network
// goes away while the back office is down too, the agent refreshes in vain,
// then both come back. Prints what it saw; exits non-zero on a failed check.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { WebDriverSession } from './host.mjs';
import { startBackOffice } from './backOffice.mjs';
import { waitFor } from './wait.mjs';

const ip = (...args) => execFileSync('ip', args);
const routeUp = () => ip('route', 'add', 'default', 'via', '10.9.0.2');
const routeDown = () => ip('route', 'del', 'default');
ip('link', 'set', 'lo', 'up');
ip('addr', 'add', '10.9.0.1/24', 'dev', 'lo');
routeUp();

const startOffice = async () => {
  const office = await startBackOffice();
  office.page('https://admin.helmark.test/', '<!doctype html><title>back office</title>');
  return office;
};

let backOffice = await startOffice();
const session = await WebDriverSession.start();
const has = (selector) => session.execute(`return document.querySelector(${JSON.stringify(selector)}) !== null`);
// What the host last told the shell of the network, as a channel of the page
// receives it: the engine's own online flag may come back soon or minutes late,
// so the shell's state alone cannot show that the host's word arrives.
const hostSaysOnline = () => session.execute('return window.__hostSaysOnline');
try {
  await waitFor('the back office loaded', async () => !(await has('.loading-panel')));
  assert.equal(await has('.offline-banner'), false, 'online at the start');
  await session.executeAsync(`const done = arguments[0];
    const channel = window.__HELMARK_HOST__.createChannel((message) => (window.__hostSaysOnline = message.payload.online));
    window.__HELMARK_HOST__.invoke('event|listen', { event: 'helmark://network', handler: channel }).then(done, done);`);
  await waitFor('the host to tell the network is there', hostSaysOnline);

  routeDown();
  await backOffice.close();
  await waitFor('the host to tell the network is gone', async () => (await hostSaysOnline()) === false);
  await waitFor('the offline banner', () => has('.offline-banner'));
  await session.click('nav .tool-button');
  await waitFor('the refresh to fail', () => has('.load-failed'));

  routeUp();
  backOffice = await startOffice();
  const back = Date.now();
  await waitFor('the host to tell the network is back', hostSaysOnline, { timeout: 5000 });
  await waitFor('the offline banner to go', async () => !(await has('.offline-banner')), { timeout: 5000 });
  console.log(`online again ${Date.now() - back} ms after the network came back`);
  await session.click('.loading-panel .retry-button');
  await waitFor('the back office loaded again', async () => !(await has('.loading-panel')));
} finally {
  await session.close();
  await backOffice.close();
}
