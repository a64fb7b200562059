// Downloads and printing from the back office on the real host: files land
// only in the download folder, under safe names, beside what is already
// there; half files never get a real name; what the agent did not start
// waits for the native prompt; the outcome reaches the notification server.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, writeFileSync, readFileSync, readdirSync, existsSync, chmodSync, statSync } from 'node:fs';
import path from 'node:path';
import { freshProfile, launchHost, certificateArgs, hostEnvironment } from './support/host.mjs';
import { useFixture } from './support/fixtures.mjs';
import { findWindow, geometry, movePointer } from './support/x11.mjs';
import { waitFor } from './support/wait.mjs';

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' });
const PROMPT_TITLE = '确认下载';

const BACK_OFFICE = `<!doctype html><meta charset="utf-8"><title>后台</title>
<style>a, button { display: block; margin: 2px; padding: 2px; font: 14px sans-serif; }</style>
<a id="report" href="/file?name=report.txt">report</a>
<a id="drop" href="/drop">drop</a>
<button id="burst">burst</button>
<button id="foreign">foreign</button>
<button id="hostile">hostile</button>
<a id="blob" download="导出.csv">blob</a>
<a id="data" download="data.txt" href="data:text/plain;base64,aGVsbG8gZGF0YQ==">data</a>
<button id="detached">detached</button>
<button id="spare">spare</button>
<iframe id="nested" src="https://evil.other.test/frame" width="60" height="20"></iframe>
<script>
  const hiddenFrame = (src) => {
    const frame = document.createElement('iframe');
    frame.style.display = 'none';
    frame.src = src;
    document.body.append(frame);
  };
  document.getElementById('burst').onclick = () => {
    for (let i = 1; i <= 4; i++) hiddenFrame('/file?name=burst-' + i + '.txt');
  };
  document.getElementById('foreign').onclick = () => {
    document.getElementById('nested').src = 'https://evil.other.test/file?name=evil.txt';
  };
  document.getElementById('blob').href = URL.createObjectURL(new Blob(['a,b\\n1,2\\n'], { type: 'text/csv' }));
  // The usual way to save a blob: a link outside the document, clicked by
  // script, its address revoked at once.
  document.getElementById('detached').onclick = () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob(['from a link outside the document']));
    link.download = '../../.detached.txt';
    link.click();
    URL.revokeObjectURL(link.href);
  };
  document.getElementById('hostile').onclick = () => {
    for (const name of window.hostileNames || []) hiddenFrame('/file?name=' + encodeURIComponent(name));
  };
</script>`;

// An attachment whose suggested name is `name` (RFC 5987, so any text fits)
// and whose body tells which request it answers.
function attachment(request, response, url) {
  const name = url.searchParams.get('name') ?? '';
  response.writeHead(200, {
    'content-type': 'application/octet-stream',
    'content-disposition': `attachment; filename*=UTF-8''${encodeURIComponent(name)}`,
  });
  response.end(`body of ${name.length > 40 ? `${name.slice(0, 40)}…` : name}`);
}

// A download whose connection drops in the middle of the body.
function dropped(request, response) {
  response.writeHead(200, {
    'content-type': 'application/octet-stream',
    'content-length': '1000000',
    'content-disposition': 'attachment; filename="drop.bin"',
  });
  response.write('x'.repeat(20000), () => response.socket.destroy());
}

// A default handler for folders (inode/directory) that logs what it opens.
function installFakeFileManager(profile, config) {
  const applications = path.join(profile, 'applications');
  mkdirSync(applications, { recursive: true });
  const log = path.join(profile, 'folders.log');
  const program = path.join(profile, 'fake-file-manager.sh');
  writeFileSync(program, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(program, 0o755);
  writeFileSync(
    path.join(applications, 'fake-file-manager.desktop'),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Fake Files',
      `Exec=${program} %u`,
      'NoDisplay=true',
      'MimeType=inode/directory;',
      '',
    ].join('\n'),
  );
  writeFileSync(
    path.join(config, 'mimeapps.list'),
    '[Default Applications]\ninode/directory=fake-file-manager.desktop\n',
  );
  return () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []);
}

let backOffice;
let server;
let session;
let windowId;
let home;
let folder;
let openedFolders;

useFixture(
  {
    pages: {
      'https://admin.helmark.test/': BACK_OFFICE,
      'https://admin.helmark.test/file': attachment,
      'https://admin.helmark.test/drop': dropped,
      'https://evil.other.test/frame': '<!doctype html><title>foreign</title>',
      'https://evil.other.test/file': attachment,
    },
    notifications: true,
    host: () => {
      // The download folder comes from the user's XDG settings: a Chinese name,
      // as a Chinese desktop writes it, not there yet.
      home = freshProfile();
      const config = path.join(home, 'config');
      mkdirSync(config, { recursive: true });
      writeFileSync(path.join(config, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/下载"\n');
      folder = path.join(home, '下载');
      openedFolders = installFakeFileManager(home, config);
      return {
        profile: home,
        args: [...certificateArgs(), '--main-loop-watch'],
        env: { HOME: home, XDG_CONFIG_HOME: config, XDG_DATA_DIRS: `${home}:/usr/share` },
      };
    },
    ready: () => waitFor('the back office page', () => inBackOffice('return !!document.getElementById("hostile")')),
  },
  (parts) => ({ backOffice, server, session, windowId } = parts),
);

const files = () => (existsSync(folder) ? readdirSync(folder).sort() : []);
// Files with no final name of their own: ours (.part) or WebKit's.
const halfFiles = () => files().filter((name) => /\.part$|\.wkdownload$/.test(name));
const finishedFiles = () => files().filter((name) => !/\.part$|\.wkdownload$/.test(name));
const content = (name) => readFileSync(path.join(folder, name), 'utf8');

// Runs script in the back office frame (WebDriver: no input events at all).
async function inBackOffice(script, ...args) {
  await session.switchToFrame(0);
  try {
    return await session.execute(script, ...args);
  } finally {
    await session.switchToFrame(null);
  }
}

// A real click by the X server on an element of the back office. Each one
// lands a little apart from the last, so two quick ones are never a double click.
let clicks = 0;
async function realClick(selector) {
  const frame = await session.execute(`const f = document.querySelector('iframe.admin-frame');
    const r = f.getBoundingClientRect(); return { x: r.left + f.clientLeft, y: r.top + f.clientTop };`);
  const point = await inBackOffice(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`,
    selector,
  );
  const window = geometry(windowId);
  const apart = ((clicks += 1) % 2) * 12 - 6;
  movePointer(window.x + frame.x + point.x + apart, window.y + frame.y + point.y);
  xdotool('click', 1);
}

const findPrompt = () => {
  try {
    return xdotool('search', '--all', '--pid', session.hostPid(), '--name', `^${PROMPT_TITLE}$`).trim().split('\n')[0];
  } catch {
    return undefined;
  }
};

async function answerPrompt(keys) {
  const prompt = await waitFor('the download prompt', findPrompt);
  xdotool('windowactivate', '--sync', prompt);
  xdotool('key', '--clearmodifiers', keys);
  await waitFor('the prompt to close', () => !findPrompt());
}

const notifyCall = (text) =>
  waitFor(`a notification with ${text}`, () => {
    const calls = server.notifyCalls();
    const index = calls.findIndex((call) => call.includes(text));
    return index >= 0 && { call: calls[index], serverId: index + 1 };
  });

describe('without a user action', () => {
  test('a download waits for the prompt, writes nothing before, and is saved once confirmed', async () => {
    await inBackOffice('location.href = "/file?name=unasked.txt"');
    await waitFor('the download prompt', findPrompt);
    assert.deepEqual(files(), []);
    await answerPrompt('alt+d');
    await waitFor('the confirmed file', () => files().includes('unasked.txt'));
    assert.equal(content('unasked.txt'), 'body of unasked.txt');
  });

  test('a declined prompt saves nothing, and no further prompt comes until the agent acts', async () => {
    await inBackOffice('location.href = "/file?name=declined.txt"');
    await answerPrompt('Escape');
    const requestsBefore = backOffice.requests.length;
    await inBackOffice('location.href = "/file?name=pestering.txt"');
    await waitFor('the request', () => backOffice.requests.length > requestsBefore);
    // A real click afterwards is let through at once, so the one before it was decided already.
    await realClick('#report');
    await waitFor('the clicked download', () => files().includes('report.txt'));
    assert.equal(findPrompt(), undefined);
    assert.deepEqual(files(), ['report.txt', 'unasked.txt']);
  });
});

describe('after a click in the back office', () => {
  test('an existing file of the suggested name stays untouched; the new one is saved beside it', async () => {
    writeFileSync(path.join(folder, 'report.txt'), "the agent's own file");
    await realClick('#report');
    await waitFor('report (1).txt', () => files().includes('report (1).txt'));
    await realClick('#report');
    await waitFor('report (2).txt', () => files().includes('report (2).txt'));
    assert.equal(content('report.txt'), "the agent's own file");
    assert.equal(content('report (1).txt'), 'body of report.txt');
    assert.equal(content('report (2).txt'), 'body of report.txt');
    assert.deepEqual(halfFiles(), []);
  });

  test('the completion notification names the file, and its click opens the folder', async () => {
    const { call, serverId } = await notifyCall('report (2).txt');
    assert.match(call, /下载完成/);
    server.invokeAction(serverId);
    const opened = await waitFor('the folder opened', () => openedFolders()[0]);
    assert.equal(opened.startsWith('/') ? opened : decodeURIComponent(new URL(opened).pathname), folder);
  });

  test('a download whose connection drops leaves nothing and is told with the reason', async () => {
    await realClick('#drop');
    const { call } = await notifyCall('drop.bin');
    assert.match(call, /下载失败/);
    assert.match(call, /网络连接中断/);
    assert.equal(files().includes('drop.bin'), false);
    assert.deepEqual(halfFiles(), []);
  });

  test('hostile names land inside the download folder under safe names', async () => {
    const names = [
      '../../.bashrc',
      '/etc/passwd',
      `${'a'.repeat(10000)}.txt`,
      'two\nlines.txt',
      '.hidden',
      'report\u202Eexe.txt',
    ];
    await inBackOffice('window.hostileNames = arguments[0]', names.slice(0, 3));
    const before = new Set(finishedFiles());
    const added = () => finishedFiles().filter((name) => !before.has(name));
    await realClick('#hostile');
    await waitFor('three more files', () => added().length >= 3 && halfFiles().length === 0);
    assert.equal(added().length, 3, added().join(' | '));
    await inBackOffice('window.hostileNames = arguments[0]', names.slice(3));
    await realClick('#hostile');
    await waitFor('three more files', () => added().length >= 6 && halfFiles().length === 0);
    assert.equal(added().length, 6, added().join(' | '));
    assert.deepEqual(
      added()
        .filter((name) => name.startsWith('a'))
        .map((name) => name.length),
      [200],
    );
    for (const name of added()) {
      assert.ok(!name.startsWith('.'), name);
      assert.ok(Buffer.byteLength(name) <= 200, `${name.length} characters`);
      assert.ok(!/[\n\r]/.test(name), JSON.stringify(name));
      assert.match(content(name), /^body of /);
      assert.equal(statSync(path.join(folder, name)).mode & 0o111, 0, `${name} is not executable`);
    }
    assert.ok(added().includes('report_exe.txt'), added().join(' | '));
    assert.ok(added().includes('bashrc'), added().join(' | '));
    assert.ok(added().includes('passwd'), added().join(' | '));
    assert.equal(existsSync(path.join(home, '.bashrc')), false);
  });

  test('a page gets a few downloads per action; the next one asks', async () => {
    const before = finishedFiles().length;
    await realClick('#burst');
    await answerPrompt('Escape');
    await waitFor('three downloads', () => finishedFiles().filter((name) => name.startsWith('burst-')).length === 3);
    assert.equal(finishedFiles().length, before + 3);
  });

  test('a download from a foreign origin is refused', async () => {
    await realClick('#foreign');
    await waitFor('the foreign request', () => backOffice.requested('https://evil.other.test/file'));
    await realClick('#report');
    await waitFor('report (3).txt', () => files().includes('report (3).txt'));
    assert.equal(
      files().some((name) => name.startsWith('evil')),
      false,
    );
  });
});

describe('input in a foreign frame inside the back office', () => {
  test('a click there lets neither the back office nor the frame save a file', async () => {
    // The budget of the last click in the back office used up, and the
    // prompt past it declined: only a new action lets downloads through.
    const burst = () => finishedFiles().filter((name) => name.startsWith('burst-')).length;
    const burstBefore = burst();
    await realClick('#burst');
    await answerPrompt('Escape');
    await waitFor('three more downloads', () => burst() === burstBefore + 3);
    // A real click in the foreign frame; then the back office's own download,
    // and the foreign frame sending itself to a company-hosted attachment.
    await realClick('#nested');
    await inBackOffice('location.href = "/file?name=after-foreign.txt"');
    await session.switchToFrame(0);
    await session.switchToFrame(0);
    try {
      await session.execute('location.href = "https://admin.helmark.test/file?name=after-foreign.desktop"');
    } finally {
      await session.switchToFrame(null);
    }
    const requested = (name) => backOffice.requests.some((request) => request.search.includes(name));
    await waitFor('both requests', () => requested('after-foreign.txt') && requested('after-foreign.desktop'));
    // A click in the back office afterwards is let through at once, so the
    // ones before it were decided already.
    await realClick('#report');
    await waitFor('report (4).txt', () => files().includes('report (4).txt'));
    assert.deepEqual(
      files().filter((name) => name.includes('after-foreign')),
      [],
    );
    assert.equal(findPrompt(), undefined);
  });
});

describe('a file a desktop runs', () => {
  test("a foreign frame's .desktop download just after a click in the back office asks the agent", async () => {
    // The engine names no frame for a download: the back office's click is
    // all it has to judge by, and a foreign widget inside could borrow it.
    await realClick('#spare');
    await session.switchToFrame(0);
    await session.switchToFrame(0);
    try {
      await session.execute('location.href = "https://admin.helmark.test/file?name=widget.desktop"');
    } finally {
      await session.switchToFrame(null);
    }
    await waitFor('the download prompt', findPrompt);
    assert.deepEqual(
      files().filter((name) => name.startsWith('widget')),
      [],
    );
    await answerPrompt('Escape');
    // A new click lets the back office's own document through at once, so the declined one was decided.
    await realClick('#report');
    await waitFor('report (5).txt', () => files().includes('report (5).txt'));
    assert.deepEqual(
      files().filter((name) => name.startsWith('widget')),
      [],
    );
  });
});

describe('blob and data links in the back office', () => {
  test('a blob link, a blob link made and clicked by script, and a data link are saved under safe names', async () => {
    await realClick('#blob');
    await waitFor('the blob download', () => files().includes('导出.csv'));
    assert.equal(content('导出.csv'), 'a,b\n1,2\n');
    await realClick('#detached');
    await waitFor("the detached link's download", () => files().includes('detached.txt'));
    assert.equal(content('detached.txt'), 'from a link outside the document');
    await realClick('#data');
    await waitFor('the data download', () => files().includes('data.txt'));
    assert.equal(content('data.txt'), 'hello data');
    assert.deepEqual(halfFiles(), []);
    const { call } = await notifyCall('导出.csv');
    assert.match(call, /下载完成/);
  });

  test('a foreign frame inside it saves no blob or data and cannot put such a page in its place', async () => {
    // Right after a real click, so a download let through would be saved at once.
    await realClick('#spare');
    await session.switchToFrame(0);
    await session.switchToFrame(0);
    try {
      await session.execute(`
        const save = (href, name) => {
          const link = document.createElement('a');
          link.href = href;
          link.download = name;
          document.body.append(link);
          link.click();
          link.remove();
          link.click();
        };
        save(URL.createObjectURL(new Blob(['evil'])), 'evil-blob.txt');
        save('data:text/plain,evil', 'evil-data.txt');
        try { parent.location.href = 'data:text/html,<title>evil</title>'; } catch {}
        try { parent.location.href = URL.createObjectURL(new Blob(['<title>evil</title>'], { type: 'text/html' })); } catch {}
        setTimeout(() => { location.href = 'data:application/octet-stream;base64,ZXZpbA=='; }, 0);`);
    } finally {
      await session.switchToFrame(null);
    }
    // The back office's own data link after them lands, and theirs did not.
    await realClick('#data');
    await waitFor('data (1).txt', () => files().includes('data (1).txt'));
    assert.deepEqual(
      files().filter((name) => /evil|^download/.test(name)),
      [],
    );
    assert.equal(await inBackOffice('return location.href'), 'https://admin.helmark.test/');
  });
});

describe('large blob and data links', () => {
  const MB = 1000 * 1000;
  // Bytes that no off-by-one piece or reordering keeps intact.
  const pattern = (size) => {
    const bytes = Buffer.alloc(size);
    for (let i = 0; i < size; i++) bytes[i] = (i * 31 + (i >>> 16)) & 255;
    return bytes;
  };
  const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

  // Makes the content in the back office, as a blob: or data: address.
  const makeContent = (kind, size) =>
    session.switchToFrame(0).then(async () => {
      try {
        await session.executeAsync(
          `const [kind, size, done] = arguments;
          const bytes = new Uint8Array(size);
          for (let i = 0; i < size; i++) bytes[i] = (i * 31 + (i >>> 16)) & 255;
          const blob = new Blob([bytes]);
          if (kind === 'blob') {
            window.bigAddress = URL.createObjectURL(blob);
            done();
          } else {
            const reader = new FileReader();
            reader.onload = () => { window.bigAddress = reader.result; done(); };
            reader.readAsDataURL(blob);
          }`,
          kind,
          size,
        );
      } finally {
        await session.switchToFrame(null);
      }
    });
  // Clicks a link to it by script: no user action.
  const scriptClick = (name) =>
    inBackOffice(
      `const link = document.createElement('a');
      link.href = window.bigAddress;
      link.download = arguments[0];
      document.body.append(link);
      link.click();
      link.remove();`,
      name,
    );

  // The longest the host's main loop was busy, in ms, while `during` ran, as
  // its timer tells (--main-loop-watch): lateness of 100 ms or more.
  async function longestStall(during) {
    const from = session.stderr().length;
    await during();
    const late = [
      ...session
        .stderr()
        .slice(from)
        .matchAll(/^main loop late: (\d+) ms$/gm),
    ].map((m) => Number(m[1]));
    return Math.max(0, ...late);
  }

  const tooLarge = () => server.notifyCalls().filter((call) => call.includes('文件过大')).length;

  // One rule bounds the notices of both kinds; the blob's clicks, a few
  // seconds cheaper each in the engine than a 127 MB data: address, test it.
  for (const [kind, clicks] of [
    ['data', 2],
    ['blob', 8],
  ]) {
    test(`a 95 MB ${kind}: link clicked by script costs the main loop well under a second and saves nothing`, async () => {
      await makeContent(kind, 95 * MB);
      const before = files();
      const stderrBefore = session.stderr().length;
      const toldBefore = tooLarge();
      const stall = await longestStall(async () => {
        for (let i = 0; i < clicks; i++) {
          await scriptClick(`big-${kind}.bin`);
        }
        // The content, had it been taken, would be in the host by now.
        const refusals = () =>
          (
            session
              .stderr()
              .slice(stderrBefore)
              .match(/refused/g) ?? []
          ).length;
        await waitFor('the refusals', () => refusals() >= clicks, { timeout: 120000 });
      });
      console.log(`95 MB ${kind}: longest main-loop stall ${stall} ms`);
      assert.ok(stall < 1000, `main loop stalled ${stall} ms`);
      assert.deepEqual(files(), before);
      // A few by the budget of the last real click, and one more without.
      if (clicks > 4) {
        assert.ok(tooLarge() - toldBefore <= 4, `${tooLarge() - toldBefore} notifications of a file too large`);
      }
    });
  }

  test('a 60 MB data: link after a click is saved whole and correct, without stalling the main loop', async () => {
    const size = 60 * MB;
    await makeContent('data', size);
    const stall = await longestStall(async () => {
      // Script clicks the link within the budget of a real click.
      await realClick('#spare');
      await scriptClick('large.bin');
      await waitFor('the large file', () => finishedFiles().includes('large.bin'), { timeout: 60000 });
    });
    console.log(`60 MB data: accepted, longest main-loop stall ${stall} ms`);
    assert.equal(statSync(path.join(folder, 'large.bin')).size, size);
    assert.equal(sha256(readFileSync(path.join(folder, 'large.bin'))), sha256(pattern(size)));
    assert.deepEqual(halfFiles(), []);
    assert.ok(stall < 1000, `main loop stalled ${stall} ms`);
  });
});

// WebKit hands a view under automation no print requests at all, so this
// runs the host as a plain process; the page prints on load by itself, and
// on a click anywhere in the frame.
const PRINT_PAGE = `<!doctype html><title>打印</title>
<button style="position: fixed; inset: 0; width: 100%; height: 100%" onclick="print()">print</button>
<iframe src="https://evil.other.test/print" style="position: fixed; left: 0; top: 0; width: 50%; height: 50%; border: 0; z-index: 1"></iframe>
<script>window.onload = () => print();</script>`;
// A foreign frame inside it that asks to print on a click in it.
const FOREIGN_PRINT_PAGE = `<!doctype html><body style="margin: 0"><button
style="width: 100vw; height: 100vh" onclick="print()">foreign</button>`;

const printDialog = (pid) => {
  try {
    return xdotool('search', '--all', '--pid', pid, '--name', '^Print$').trim().split('\n')[0];
  } catch {
    return undefined;
  }
};

test('window.print() opens no dialog without a user action, nor after a click in a foreign frame, and the system print dialog after a click', async () => {
  backOffice.page('https://admin.helmark.test/', PRINT_PAGE);
  backOffice.page('https://evil.other.test/print', FOREIGN_PRINT_PAGE);
  const host = launchHost({ args: certificateArgs(), env: hostEnvironment(freshProfile()) });
  const ignored = () => (host.stderr().match(/print request ignored: no user action/g) ?? []).length;
  const clickAt = (window, x, y) => {
    movePointer(window.x + window.width * x, window.y + window.height * y);
    xdotool('click', 1);
  };
  try {
    await waitFor('the ignored print request', () => ignored() === 1);
    assert.equal(printDialog(host.child.pid), undefined);
    const window = geometry(await findWindow(undefined, host.child.pid));
    // Inside the foreign frame, which covers the top left of the back office.
    clickAt(window, 0.2, 0.35);
    await waitFor('the foreign print request ignored', () => ignored() === 2);
    assert.equal(printDialog(host.child.pid), undefined);
    clickAt(window, 0.75, 0.75);
    const dialog = await waitFor('the print dialog', () => printDialog(host.child.pid));
    xdotool('windowactivate', '--sync', dialog);
    xdotool('key', 'Escape');
    await waitFor('the print dialog closed', () => !printDialog(host.child.pid));
  } finally {
    // A print dialog left open (a failed run) holds the host in its own loop.
    host.child.kill();
    const stuck = setTimeout(() => host.child.kill('SIGKILL'), 10000);
    await host.exited;
    clearTimeout(stuck);
  }
});
