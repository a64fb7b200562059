// The Debian package as a desktop installs it, and the host started from it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { accessSync, constants, readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { launchHost } from './support/host.mjs';
import {
  PACKAGE,
  controlFields,
  controlMembers,
  dependedOn,
  pngSize,
  readDesktopEntry,
  unpack,
} from './support/debianPackage.mjs';
import { PRODUCT_NAME, findWindow, geometry, iconSizes, wmClass } from './support/x11.mjs';
import { waitFor } from './support/wait.mjs';

const IDENTIFIER = 'com.veltrix.helmark.desktop';
const ICON_SIZES = [16, 22, 24, 32, 48, 64, 96, 128, 256, 512];

let unpacked;
let entry;
const share = (...parts) => path.join(unpacked.root, 'usr/share', ...parts);

before(() => {
  assert.ok(PACKAGE, 'HELMARK_PACKAGE names the .deb to test (scripts/test.sh sets it)');
  unpacked = unpack(PACKAGE);
  entry = readDesktopEntry(share('applications', `${IDENTIFIER}.desktop`));
});

after(() => unpacked?.remove());

test('the package declares what the host needs at run time and keeps its hands off user data', () => {
  const fields = controlFields(PACKAGE);
  assert.equal(fields.Package, 'helmark-desktop');
  assert.match(fields.Version, /^\d+\.\d+\.\d+/);
  const depends = dependedOn(fields.Depends);
  // From the binary's own libraries, and the two it cannot link against.
  for (const name of [
    'libwebkit2gtk-4.1-0',
    'libgtk-3-0',
    'libglib2.0-0',
    'libbrotli1',
    'fonts-noto-cjk',
    'bubblewrap',
  ]) {
    assert.ok(depends.includes(name), `Depends names ${name}: ${fields.Depends}`);
  }
  // No maintainer scripts: removing or purging the package deletes its own
  // files only, never an agent's profile.
  assert.deepEqual(controlMembers(PACKAGE).sort(), ['control', 'md5sums']);
});

test('the desktop entry, icons and metainfo all carry the one application id', () => {
  assert.deepEqual(readdirSync(share('applications')), [`${IDENTIFIER}.desktop`]);
  assert.equal(entry.Type, 'Application');
  assert.equal(entry.Name, PRODUCT_NAME);
  assert.equal(entry.Comment, '琪羽SDK客服工作台桌面版');
  assert.equal(entry.Icon, IDENTIFIER);
  assert.equal(entry.StartupWMClass, IDENTIFIER);
  assert.equal(entry.StartupNotify, 'true');
  assert.match(entry.Categories, /^(\w+;)+$/);
  accessSync(path.join(unpacked.root, 'usr/bin', entry.Exec), constants.X_OK);

  for (const size of ICON_SIZES) {
    const icon = share('icons/hicolor', `${size}x${size}`, 'apps', `${IDENTIFIER}.png`);
    assert.deepEqual(pngSize(icon), { width: size, height: size }, icon);
  }
  assert.match(readFileSync(share('icons/hicolor/scalable/apps', `${IDENTIFIER}.svg`), 'utf8'), /^<svg[\s>]/);

  const metainfo = readFileSync(share('metainfo', `${IDENTIFIER}.metainfo.xml`), 'utf8');
  for (const element of [
    `<id>${IDENTIFIER}</id>`,
    `<launchable type="desktop-id">${IDENTIFIER}.desktop</launchable>`,
    `<name>${PRODUCT_NAME}</name>`,
    '<project_license>',
    '<description>',
    '<screenshot type="default">',
  ]) {
    assert.ok(metainfo.includes(element), `metainfo holds ${element}`);
  }
});

test("the unpacked host shows its window under the entry's WM class, with icons of several sizes, and exits 0 on close", async () => {
  const host = launchHost({ binary: path.join(unpacked.root, 'usr/bin', entry.Exec) });
  try {
    const id = await findWindow(PRODUCT_NAME, host.child.pid);
    await waitFor('the window mapped', () => geometry(id).mapState === 'IsViewable');
    assert.deepEqual(wmClass(id), [entry.StartupWMClass, entry.StartupWMClass]);
    const sizes = iconSizes(id);
    assert.ok(sizes.includes('32x32'), `_NET_WM_ICON: ${sizes}`);
    assert.ok(new Set(sizes).size > 1, `_NET_WM_ICON holds more than one size: ${sizes}`);

    execFileSync('wmctrl', ['-i', '-c', id]);
    const { code, signal } = await waitFor('the host to exit', () => host.exited, { timeout: 10000 });
    assert.deepEqual({ code, signal }, { code: 0, signal: null });
  } finally {
    host.child.kill();
  }
});
