// The built shell in Chromium: layout that the style sheet carries, the
// loading panel and the offline banner, both themes. Screenshots go to the
// folder named by HELMARK_SCREENSHOT_DIR when it is set.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { gate } from './support/backOffice.mjs';
import { screenshot, startSession, waitForFrameLoaded } from './support/session.mjs';

const BACK_OFFICE_PAGE =
  '<!doctype html><meta charset="utf-8"><title>后台</title><body style="margin:0;font:16px sans-serif;padding:24px">测试后台首页</body>';

let session;
let backOffice;
let openShell;

before(async () => {
  session = await startSession();
  ({ backOffice, openShell } = session);
  backOffice.pages.set('admin.helmark.test/', () => BACK_OFFICE_PAGE);
});

after(async () => {
  await session?.close();
});

function box(page, selector) {
  return page.locator(selector).evaluate((e) => {
    const r = e.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height, bottom: r.bottom, right: r.right };
  });
}

function style(page, selector, property, pseudo) {
  return page
    .locator(selector)
    .evaluate((e, [p, ps]) => getComputedStyle(e, ps).getPropertyValue(p), [property, pseudo ?? null]);
}

describe('page skeleton', () => {
  test('one module script and one style sheet from /assets/, both crossorigin', async () => {
    const { context, page } = await openShell();
    const head = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      title: document.title,
      scripts: [...document.querySelectorAll('script')].map((s) => [
        s.type,
        s.getAttribute('src'),
        s.hasAttribute('crossorigin'),
      ]),
      sheets: [...document.querySelectorAll('link')].map((l) => [
        l.rel,
        l.getAttribute('href'),
        l.hasAttribute('crossorigin'),
      ]),
      body: [...document.body.children].map((e) => e.tagName + '#' + e.id),
    }));
    assert.equal(head.lang, 'zh-CN');
    assert.equal(head.title, '琪羽SDK客服工作台');
    assert.equal(head.scripts.length, 1);
    assert.equal(head.scripts[0][0], 'module');
    assert.match(head.scripts[0][1], /^\/assets\/[^/]+\.js$/);
    assert.equal(head.scripts[0][2], true);
    assert.equal(head.sheets.length, 1);
    assert.equal(head.sheets[0][0], 'stylesheet');
    assert.match(head.sheets[0][1], /^\/assets\/[^/]+\.css$/);
    assert.equal(head.sheets[0][2], true);
    assert.deepEqual(head.body, ['DIV#root']);
    await context.close();
  });
});

describe('layout', () => {
  test('title bar: 58px, four tracks, brand column at least 240px, no page scroll', async () => {
    const { context, page } = await openShell();
    await waitForFrameLoaded(page);
    assert.equal((await box(page, '.titlebar')).height, 58);
    const tracks = (await style(page, '.titlebar', 'grid-template-columns')).split(' ');
    assert.equal(tracks.length, 4);
    assert.ok(parseFloat(tracks[0]) >= 240, `brand track ${tracks[0]}`);
    assert.ok((await box(page, '.brand')).width >= 240);
    assert.equal(await style(page, '.titlebar', 'padding'), '0px 10px 0px 16px');
    assert.equal(await style(page, '.titlebar', 'user-select'), 'none');
    const content = await box(page, '.content-frame');
    assert.deepEqual([content.x, content.y, content.right, content.bottom], [10, 58 + 10, 1440 - 10, 900 - 10]);
    const frame = await box(page, '.admin-frame');
    assert.deepEqual([frame.width, frame.height], [content.width - 2, content.height - 2]);
    const scroll = await page.evaluate(() => [
      document.documentElement.scrollHeight,
      document.documentElement.scrollWidth,
    ]);
    assert.deepEqual(scroll, [900, 1440]);
    await context.close();
  });

  test('the brand column keeps 240px even when the window is just wide enough', async () => {
    const { context, page } = await openShell({ width: 861 });
    const brand = await box(page, '.brand');
    assert.ok(brand.width >= 240, `brand ${brand.width}`);
    await context.close();
  });

  test('product name and subtitle are cut with an ellipsis instead of wrapping', async () => {
    const { context, page } = await openShell();
    const oneLine = {
      strong: (await box(page, '.brand-copy strong')).height,
      span: (await box(page, '.brand-copy span')).height,
    };
    // Texts far longer than the brand column can grow to.
    await page.evaluate(() => {
      for (const e of document.querySelectorAll('.brand-copy > *')) e.textContent = e.textContent.repeat(12);
    });
    for (const selector of ['.brand-copy strong', '.brand-copy span']) {
      assert.equal(await style(page, selector, 'text-overflow'), 'ellipsis');
      const text = await page.locator(selector).evaluate((e) => ({
        cut: e.scrollWidth > e.clientWidth,
        height: e.getBoundingClientRect().height,
      }));
      assert.equal(text.cut, true, `${selector} is cut`);
      assert.equal(text.height, oneLine[selector.split(' ')[1]], `${selector} stays on one line`);
    }
    assert.equal((await box(page, '.brand-copy strong')).height, 20);
    assert.equal((await box(page, '.titlebar')).height, 58);
    assert.ok((await box(page, '.window-controls')).right <= 1440);
    await context.close();
  });

  for (const [width, narrow] of [
    [860, true],
    [861, false],
  ]) {
    test(`at ${width}px the narrow rule is ${narrow ? 'on' : 'off'}`, async () => {
      const { context, page } = await openShell({ width });
      const shown = async (selector) => (await style(page, selector, 'display')) !== 'none';
      assert.equal(await shown('nav > .status.native'), !narrow);
      assert.equal(await shown('nav > .tool-button:nth-of-type(2)'), !narrow);
      assert.equal(await shown('nav > .tool-button:nth-of-type(3)'), true);
      assert.equal(await shown('nav > .tool-button:nth-of-type(4)'), true);
      assert.equal(await shown('nav > .service-status-menu'), true);
      const specified = await page.evaluate(() => {
        const templates = [];
        const collect = (rules) => {
          for (const rule of rules) {
            if (rule.cssRules && rule.conditionText) {
              if (matchMedia(rule.conditionText).matches) collect(rule.cssRules);
            } else if (rule.selectorText === '.titlebar' && rule.style.gridTemplateColumns) {
              templates.push(rule.style.gridTemplateColumns);
            }
          }
        };
        for (const sheet of document.styleSheets) collect(sheet.cssRules);
        return templates.at(-1);
      });
      assert.equal(
        specified,
        narrow ? 'minmax(180px, auto) minmax(16px, 1fr) auto' : 'minmax(240px, auto) minmax(24px, 1fr) auto auto',
      );
      // All four regions stay on the title bar's one row.
      const bar = await box(page, '.titlebar');
      for (const selector of ['.brand', '.toolbar', '.window-controls']) {
        const region = await box(page, selector);
        assert.ok(region.y >= bar.y && region.bottom <= bar.bottom, `${selector} inside the title bar`);
      }
      const controls = await box(page, '.window-controls');
      assert.ok(controls.right <= width, 'window controls inside the viewport');
      await context.close();
    });
  }
});

describe('loading panel and offline banner', () => {
  test('the panel covers the frame until the back office has loaded', async () => {
    const held = gate();
    backOffice.pages.set('admin.helmark.test/', async () => {
      await held.wait();
      return BACK_OFFICE_PAGE;
    });
    try {
      const { context, page } = await openShell();
      await page.waitForFunction(() => document.querySelector('.loading-panel') !== null);
      const panel = await box(page, '.loading-panel');
      const content = await box(page, '.content-frame');
      assert.deepEqual(
        [panel.x, panel.y, panel.width, panel.height],
        [content.x + 1, content.y + 1, content.width - 2, content.height - 2],
      );
      const covered = await page.evaluate(() => {
        const r = document.querySelector('.admin-frame').getBoundingClientRect();
        return document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2).closest('.loading-panel') !== null;
      });
      assert.equal(covered, true);
      assert.equal(await style(page, '.loading-panel svg', 'color'), 'rgb(37, 99, 235)');
      assert.deepEqual(
        await page.locator('.loading-panel svg').evaluate((e) => {
          const cs = getComputedStyle(e);
          return [cs.animationName, cs.animationDuration, cs.animationTimingFunction, cs.animationIterationCount];
        }),
        ['spin', '0.9s', 'linear', 'infinite'],
      );
      await screenshot(page, 'loading-panel');
      held.open();
      await waitForFrameLoaded(page);
      await context.close();
    } finally {
      held.open();
      backOffice.pages.set('admin.helmark.test/', () => BACK_OFFICE_PAGE);
    }
  });

  test('going offline shows the banner centred at the top of the frame; online again hides it', async () => {
    const { context, page } = await openShell();
    await waitForFrameLoaded(page);
    await context.setOffline(true);
    await page.waitForSelector('.offline-banner');
    const banner = await box(page, '.offline-banner');
    const content = await box(page, '.content-frame');
    assert.equal(banner.y, content.y + 1 + 12);
    assert.ok(Math.abs(banner.x + banner.width / 2 - (content.x + content.width / 2)) <= 1);
    assert.equal(await style(page, '.offline-banner', 'z-index'), '6');
    await screenshot(page, 'offline-banner');
    await context.setOffline(false);
    await page.waitForSelector('.offline-banner', { state: 'detached' });
    await context.close();
  });
});

describe('refresh', () => {
  test('a fresh document under the panel; the replaced element leaves sight, then the page', async () => {
    let served = 0;
    backOffice.pages.set('admin.helmark.test/', () => `${BACK_OFFICE_PAGE}<p id="n">${++served}</p>`);
    try {
      const { context, page } = await openShell();
      await waitForFrameLoaded(page);
      await page.evaluate(() => {
        window.replaced = document.querySelector('.admin-frame');
        window.seenRetiring = false;
        new MutationObserver(() => {
          const old = window.replaced;
          if (old.isConnected && old.classList.contains('retiring')) {
            window.seenRetiring ||= getComputedStyle(old).display === 'none' && old.inert;
          }
        }).observe(document.querySelector('.content-frame'), { subtree: true, attributes: true, childList: true });
      });
      await page.click('nav .tool-button:nth-of-type(2)');
      await page.waitForFunction(() => !window.replaced.isConnected);
      assert.equal(await page.evaluate(() => window.seenRetiring), true);
      await waitForFrameLoaded(page);
      assert.equal(await page.locator('iframe').count(), 1);
      assert.equal(await page.frameLocator('.admin-frame').locator('#n').textContent(), '2');
      await context.close();
    } finally {
      backOffice.pages.set('admin.helmark.test/', () => BACK_OFFICE_PAGE);
    }
  });
});

describe('the reception-status popover', () => {
  test('stays above the loading panel and the offline banner at the minimum width', async () => {
    const held = gate();
    backOffice.pages.set('admin.helmark.test/', async () => {
      await held.wait();
      return BACK_OFFICE_PAGE;
    });
    try {
      const { context, page } = await openShell({ width: 1180, height: 760 });
      await page.waitForSelector('.loading-panel');
      await context.setOffline(true);
      await page.waitForSelector('.offline-banner');
      await page.click('.service-status-menu > button');
      await page.waitForSelector('.service-popover');
      const hidden = await page.evaluate(() =>
        [...document.querySelectorAll('.service-popover > *')]
          .filter((part) => {
            const r = part.getBoundingClientRect();
            const top = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
            return !part.contains(top);
          })
          .map((part) => part.tagName),
      );
      assert.deepEqual(hidden, []);
      await screenshot(page, 'popover-over-loading-and-offline');
      await context.setOffline(false);
      held.open();
      await context.close();
    } finally {
      held.open();
      backOffice.pages.set('admin.helmark.test/', () => BACK_OFFICE_PAGE);
    }
  });
});

describe('themes', () => {
  const hover = async (page, selector) => {
    await page.hover(selector);
  };
  for (const [scheme, closeHover, toolHover, className] of [
    [
      'light',
      ['rgb(255, 255, 255)', 'rgb(239, 68, 68)'],
      ['rgb(15, 23, 42)', 'rgb(238, 244, 255)'],
      'app-shell app-shell-light',
    ],
    [
      'dark',
      ['rgb(248, 250, 252)', 'rgb(30, 41, 59)'],
      ['rgb(248, 250, 252)', 'rgb(30, 41, 59)'],
      'app-shell app-shell-dark',
    ],
  ]) {
    test(`${scheme} theme: colours and button hover states`, async () => {
      const { context, page } = await openShell({ colorScheme: scheme });
      await waitForFrameLoaded(page);
      assert.equal(await page.locator('main').getAttribute('class'), className);
      await screenshot(page, `${scheme}-theme`);
      for (const [selector, expected] of [
        ['.window-controls .close-button', closeHover],
        ['.window-controls button:first-child', toolHover],
        ['nav .tool-button:nth-of-type(2)', toolHover],
      ]) {
        await hover(page, selector);
        await page.waitForFunction(
          ([s, [color, background]]) => {
            const cs = getComputedStyle(document.querySelector(s));
            return cs.color === color && cs.backgroundColor === background;
          },
          [selector, expected],
        );
      }
      await page.mouse.move(700, 500);
      await context.close();
    });
  }

  test('the dark theme declares its colour scheme and its own custom properties', async () => {
    const { context, page } = await openShell({ colorScheme: 'dark' });
    assert.equal(await style(page, 'main', 'color-scheme'), 'dark');
    assert.equal(await style(page, 'main', 'color'), 'rgb(229, 231, 235)');
    assert.equal(await style(page, '.content-frame', 'background-color'), 'rgb(15, 23, 42)');
    assert.equal(await style(page, '.titlebar', 'background-color'), 'rgba(15, 23, 42, 0.96)');
    await context.close();
  });
});

describe('outside the desktop host', () => {
  test('the page renders and frames the back office; opening in the browser fails unhandled', async () => {
    const { context, page } = await openShell({ desktop: false });
    await waitForFrameLoaded(page);
    assert.equal(await page.locator('nav > .status.native').textContent(), '通知不可用');
    const frame = page.frameLocator('.admin-frame');
    assert.equal(await frame.locator('body').textContent(), '测试后台首页');
    const uncaught = page.waitForEvent('pageerror');
    await page.click('nav .tool-button:nth-of-type(3)');
    assert.match((await uncaught).message, /openExternalUrl/);
    await context.close();
  });
});
