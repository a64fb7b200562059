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
    await waitFor(
      'the back office loaded',
      async () => (await session.execute('return document.querySelector(".loading-panel")')) === null,
    );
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
    await session.click('nav .tool-button');
    await expectFailure(session, '无法连接到服务器，请检查网络。');

    backOffice = await startBackOffice();
    backOffice.page(BACK_OFFICE, HOME);
    await session.click('.loading-panel .retry-button');
    await waitFor(
      'the back office loaded again',
      async () => (await session.execute('return document.querySelector(".loading-panel")')) === null,
    );
    assert.ok(backOffice.requested(BACK_OFFICE));
  });

  test('a back office that comes back is shown without a click', async () => {
    await backOffice.close();
    await session.click('nav .tool-button');
    await expectFailure(session, '无法连接到服务器，请检查网络。');

    backOffice = await startBackOffice();
    backOffice.page(BACK_OFFICE, HOME);
    await waitFor(
      'the back office loaded by itself',
      async () => (await session.execute('return document.querySelector(".loading-panel")')) === null,
      { timeout: 30000 },
    );
    assert.ok(backOffice.requested(BACK_OFFICE));
  });

  test('a server error answering the document, and no other answer', async () => {
    // Each answer is a page titled after its case.
    const answer =
      (status, title, extra = '') =>
      (request, response) => {
        response.writeHead(status, { 'content-type': 'text/html; charset=utf-8' });
        response.end(`<!doctype html><title>${title}</title>${extra}`);
      };
    const SERVER_ERROR = '服务器未能正常响应。';
    const cases = [
      { name: 'a client error', pages: { [BACK_OFFICE]: answer(404, 'a client error') }, reason: null },
      {
        name: 'a server error of an image in the document',
        pages: {
          [BACK_OFFICE]: answer(200, 'a server error of an image in the document', '<img src="/broken.png">'),
          [`${BACK_OFFICE}broken.png`]: answer(503, 'image'),
        },
        reason: null,
      },
      { name: '500', pages: { [BACK_OFFICE]: answer(500, '500') }, reason: SERVER_ERROR },
      {
        name: '503 after a redirect',
        pages: {
          [BACK_OFFICE]: (request, response) => response.writeHead(302, { location: '/busy' }).end(),
          [`${BACK_OFFICE}busy`]: answer(503, '503 after a redirect'),
        },
        reason: SERVER_ERROR,
      },
    ];
    for (const { name, pages, reason } of cases) {
      for (const [address, page] of Object.entries(pages)) backOffice.page(address, page);
      // Every report of the host, as a channel of the page receives it.
      await session.executeAsync(`const done = arguments[0];
        window.__reports = [];
        window.__reportChannel = window.__HELMARK_HOST__.createChannel((message) => window.__reports.push(message.payload));
        window.__HELMARK_HOST__.invoke('event|listen', { event: 'helmark://frame-load-failed', handler: window.__reportChannel }).then(done, done);`);
      await session.click('nav .tool-button');
      // The server's page is in the frame, and its load event has come.
      await waitFor(`${name}: the page in the frame`, async () => {
        await session.switchToFrame(0);
        try {
          return await session.execute(
            'return document.title === arguments[0] && document.readyState === "complete"',
            name,
          );
        } finally {
          await session.switchToFrame(null);
        }
      });
      // A round trip to the host: reports sent before its answer have arrived.
      const reports = await session.executeAsync(`const done = arguments[0];
        window.__HELMARK_HOST__.invoke('event|unlisten', { event: 'helmark://frame-load-failed', eventId: window.__reportChannel })
          .finally(() => done(window.__reports));`);
      if (reason === null) {
        assert.deepEqual(reports, [], name);
        assert.equal(await session.execute('return document.querySelector(".loading-panel")'), null, name);
      } else {
        assert.deepEqual(reports, [{ url: BACK_OFFICE, reason: 'server' }], name);
        await expectFailure(session, reason);
      }
    }
    backOffice.page(BACK_OFFICE, HOME);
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
