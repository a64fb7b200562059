// The built shell in Chromium as assistive technology sees it: the engine's own
// accessibility tree, read over the DevTools protocol, not the page's markup.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startSession, waitForFrameLoaded } from './support/session.mjs';

const BACK_OFFICE_PAGE = `<!doctype html><meta charset="utf-8"><title>后台</title><body>测试后台首页
<script>
parent.postMessage({ type: 'HELMARK_DESKTOP_SERVICE_STATUS',
  payload: { staffId: 'agent-7', status: 'online', servicePaused: true, isActive: true } }, '*');
</script>`;

let session;
let openShell;

before(async () => {
  session = await startSession();
  ({ openShell } = session);
  session.backOffice.pages.set('admin.helmark.test/', () => BACK_OFFICE_PAGE);
});

after(async () => {
  await session?.close();
});

// Reads the page's accessibility tree as the engine computes it, each node's
// role, name, description and properties as plain values. One DevTools session
// per page, opened before the test changes anything: opening one resets the
// page's emulated network.
async function treeReader(context, page) {
  const cdp = await context.newCDPSession(page);
  async function read() {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    return nodes
      .filter((node) => !node.ignored)
      .map((node) => ({
        role: node.role?.value,
        name: node.name?.value ?? '',
        description: node.description?.value ?? '',
        properties: Object.fromEntries((node.properties ?? []).map((p) => [p.name, p.value.value])),
      }));
  }
  // The tree follows the page's own changes in the engine's own time.
  async function waitFor(matches, what) {
    const deadline = Date.now() + 10_000;
    for (;;) {
      const tree = await read();
      const found = tree.find(matches);
      if (found) return found;
      if (Date.now() > deadline) throw new Error(`no ${what} in ${JSON.stringify(tree)}`);
      await new Promise((resolve) => setImmediate(resolve));
    }
  }
  return { read, waitFor };
}

async function openWithTree(options) {
  const shell = await openShell(options);
  return { ...shell, tree: await treeReader(shell.context, shell.page) };
}

describe('the accessibility tree', () => {
  test('the document is named after the product', async () => {
    const { context, tree } = await openWithTree();
    const root = (await tree.read()).find((node) => node.role === 'RootWebArea');
    assert.equal(root.name, '琪羽SDK客服工作台');
    await context.close();
  });

  test('the popover is a menu whose item carries the explanation as its description', async () => {
    const { context, page, tree } = await openWithTree();
    await waitForFrameLoaded(page);
    await page.waitForFunction(
      () => document.querySelector('.service-status-menu > button').textContent === '暂停接待',
    );
    const button = await tree.waitFor((n) => n.properties.hasPopup === 'menu', 'menu button');
    assert.equal(button.properties.expanded, false);
    await page.click('.service-status-menu > button');
    const item = await tree.waitFor((n) => n.role === 'menuitem', 'menu item');
    assert.equal(item.name, '恢复接待');
    assert.equal(item.description, '暂停期间不会自动分配新访客，已有会话不受影响。');
    const menu = (await tree.read()).find((n) => n.role === 'menu');
    assert.equal(menu.name, '暂停接待');
    await context.close();
  });

  test('going offline is said by the live region and the banner is a status', async () => {
    const { context, page, tree } = await openWithTree();
    await waitForFrameLoaded(page);
    await context.setOffline(true);
    // The region's text is in the tree although the region is never seen.
    await tree.waitFor((n) => n.role === 'StaticText' && n.name === '接待状态：网络离线', 'announcement');
    const region = (await tree.read()).find((n) => n.properties.live === 'polite');
    assert.equal(region.role, 'status');
    const banner = await page.locator('.offline-banner').evaluate((e) => e.getAttribute('role'));
    assert.equal(banner, 'status');
    // Not seen: the region takes no room on the title bar.
    const size = await page
      .locator('.service-status-menu > [role="status"]')
      .evaluate((e) => [e.getBoundingClientRect().width, e.getBoundingClientRect().height]);
    assert.deepEqual(size, [1, 1]);
    await context.setOffline(false);
    await context.close();
  });
});
