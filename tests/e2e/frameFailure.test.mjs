// A back office that cannot be loaded: the loading panel ends and says why,
// with no spinner left turning, and the refresh brings the back office back.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { WebDriverSession } from './support/host.mjs';
import { startBackOffice } from './support/backOffice.mjs';
import { waitFor } from './support/wait.mjs';

const BACK_OFFICE = 'https://admin.helmark.test/';
const HOME = '<!doctype html><title>back office</title>';

// The failure panel's texts, or null while there is none.
const failurePanel = (session) =>
  session.execute(`const p = document.querySelector('.loading-panel.load-failed');
    return p && { heading: p.querySelector('strong').textContent, reason: p.querySelector('span').textContent };`);

// Spinners whose animation still runs.
const turningSpinners = (session) =>
  session.execute(`return [...document.querySelectorAll('.spin')]
    .filter((e) => getComputedStyle(e).animationName !== 'none').length`);

async function expectFailure(session, reason) {
  const panel = await waitFor(`the failure panel (${reason})`, () => failurePanel(session));
  assert.deepEqual(panel, { heading: '客服后台载入失败', reason });
  assert.equal(await turningSpinners(session), 0);
}

describe('with the certificate of the back office trusted', () => {
  let backOffice;
  let session;
  before(async () => {
    backOffice = await startBackOffice();
    backOffice.page(BACK_OFFICE, HOME);
    session = await WebDriverSession.start();
    await waitFor('the back office loaded', async () =>
      (await session.execute('return document.querySelector(".loading-panel")')) === null);
  });
  after(async () => {
    await session?.close();
    await backOffice?.close();
  });

  test('an unknown host', async () => {
    // The back office sends the frame to a host that no resolver knows.
    backOffice.page(BACK_OFFICE, (request, response) => {
      response.writeHead(302, { location: 'https://nowhere.helmark.test/' });
      response.end();
    });
    await session.click('nav .tool-button');
    await expectFailure(session, '无法解析服务器地址，请检查网络。');
  });

  test('a refused connection, then the refresh in the panel once the server is back', async () => {
    await backOffice.close();
    await session.click('.loading-panel .retry-button');
    await expectFailure(session, '无法连接到服务器，请检查网络。');

    backOffice = await startBackOffice();
    backOffice.page(BACK_OFFICE, HOME);
    await session.click('.loading-panel .retry-button');
    await waitFor('the back office loaded again', async () =>
      (await session.execute('return document.querySelector(".loading-panel")')) === null);
    assert.ok(backOffice.requested(BACK_OFFICE));
  });
});

test('an untrusted certificate', async () => {
  const backOffice = await startBackOffice();
  backOffice.page(BACK_OFFICE, HOME);
  // Without the test certificate the back office's own is not trusted.
  const session = await WebDriverSession.start({ args: [] });
  try {
    await expectFailure(session, '服务器证书不受信任。');
    assert.equal(backOffice.requested(BACK_OFFICE), false);
  } finally {
    await session.close();
    await backOffice.close();
  }
});
