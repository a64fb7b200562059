// Starting the real host: directly as a process, or under a WebDriver session
// (WebKitWebDriver) that can read and drive the shell page.
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import net from 'node:net';
import { waitFor } from './wait.mjs';

export const HOST_BINARY = process.env.HELMARK_HOST_BINARY;
export const RELEASE_BINARY = process.env.HELMARK_RELEASE_BINARY;
const TEST_HOSTS = [
  'helmark.test',
  'admin.helmark.test',
  'www.helmark.test',
  'api.helmark.test',
  'ws.helmark.test',
  'other.test',
  'evil.other.test',
];

export function certificateArgs() {
  return [
    `--test-certificate=${process.env.HELMARK_TEST_CERT}`,
    ...TEST_HOSTS.map((h) => `--test-certificate-host=${h}`),
  ];
}

// A fresh per-user data directory, so each test starts with an empty profile.
export function freshProfile() {
  return mkdtempSync(path.join(tmpdir(), 'helmark-profile-'));
}

// The kept localStorage of the host run on `profile`: a folder with one file
// per origin, {version: 1, origin, entries}.
export function storeFolderOf(profile) {
  return path.join(profile, 'com.veltrix.helmark.desktop', 'local-storage');
}

// The single store file of earlier versions, which the host moves into the folder.
export function singleStoreFileOf(profile) {
  return path.join(profile, 'com.veltrix.helmark.desktop', 'local-storage.json');
}

// The file of one origin in the store's folder.
export function storeFileOf(profile, origin) {
  return path.join(storeFolderOf(profile), `https_${origin.slice('https://'.length).replace(':', '_')}.json`);
}

// What the store holds, {origin: {key: value}}: each file as it is now (the
// host replaces a file whole, by renaming a new one over it).
export function readStore(profile) {
  const origins = {};
  let names;
  try {
    names = readdirSync(storeFolderOf(profile));
  } catch {
    return origins;
  }
  for (const name of names.filter((n) => n.endsWith('.json'))) {
    try {
      const file = JSON.parse(readFileSync(path.join(storeFolderOf(profile), name), 'utf8'));
      origins[file.origin] = file.entries;
    } catch (error) {
      if (error.code !== 'ENOENT') throw error; // removed since it was listed
    }
  }
  return origins;
}

// Writes a store as the host writes it, for the user only.
export function writeStore(profile, origins) {
  mkdirSync(storeFolderOf(profile), { recursive: true, mode: 0o700 });
  for (const [origin, entries] of Object.entries(origins)) {
    writeFileSync(storeFileOf(profile, origin), JSON.stringify({ version: 1, origin, entries }), { mode: 0o600 });
  }
}

export function hostEnvironment(profile, extra = {}) {
  return { ...process.env, XDG_DATA_HOME: profile, XDG_CACHE_HOME: path.join(profile, 'cache'), ...extra };
}

// Runs the host as a plain process; resolves `exited` with { code, signal, stderr }.
export function launchHost({ binary = HOST_BINARY, args = [], env } = {}) {
  const child = spawn(binary, args, { env: env ?? hostEnvironment(freshProfile()), stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  child.stdout.resume();
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal, stderr })));
  return { child, exited, stderr: () => stderr };
}

export async function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export class WebDriverSession {
  static async start({
    binary = HOST_BINARY,
    profile = freshProfile(),
    args = certificateArgs(),
    timeout = 60000,
    env = {},
  } = {}) {
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
      env: hostEnvironment(profile, env),
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    // The driver passes on the host's standard error.
    let stderr = '';
    driver.stderr.on('data', (chunk) => (stderr += chunk));
    const base = `http://127.0.0.1:${port}`;
    await waitFor('WebDriver to listen', () => fetch(`${base}/status`).then((r) => r.ok));
    const stopDriver = async () => {
      try {
        execFileSync('pkill', ['-TERM', '-P', String(driver.pid)]);
      } catch {
        /* no children */
      }
      driver.kill();
    };
    let response;
    try {
      response = await fetch(`${base}/session`, {
        signal: AbortSignal.timeout(timeout),
        method: 'POST',
        body: JSON.stringify({
          capabilities: {
            alwaysMatch: {
              acceptInsecureCerts: false,
              'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
            },
          },
        }),
      });
    } catch (error) {
      await stopDriver();
      throw new Error(`session not created: ${error.message}`, { cause: error });
    }
    const body = await response.json();
    if (!response.ok) {
      await stopDriver();
      throw new Error(`session not created: ${JSON.stringify(body.value)}`);
    }
    const session = new WebDriverSession(driver, `${base}/session/${body.value.sessionId}`, profile, () => stderr);
    return session;
  }

  constructor(driver, url, profile, stderr) {
    this.driver = driver;
    this.url = url;
    this.profile = profile;
    this.stderr = stderr;
  }

  async command(method, route, body) {
    const response = await fetch(`${this.url}${route}`, {
      method,
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await response.json();
    if (!response.ok) throw new Error(`${method} ${route}: ${JSON.stringify(json.value)}`);
    return json.value;
  }

  execute(script, ...args) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  executeAsync(script, ...args) {
    return this.command('POST', '/execute/async', { script, args });
  }

  // Clicks an element of the current frame with real pointer input (a user gesture).
  async click(selector) {
    const element = await this.command('POST', '/element', { using: 'css selector', value: selector });
    await this.command('POST', `/element/${Object.values(element)[0]}/click`, {});
  }

  // Switches script execution into the inline frame (index) or back to the top (null).
  // A number picks a frame of the current document. From the shell page, only
  // once a replaced frame element (kept hidden for a moment, "retiring") is
  // gone, so that index 0 is the back office's current document.
  async switchToFrame(id) {
    if (typeof id !== 'number') return this.command('POST', '/frame', { id });
    return waitFor(`frame ${id}`, async () => {
      const retiring = await this.execute(
        'return window === window.top ? document.querySelectorAll("iframe.retiring").length : 0',
      );
      if (retiring > 0) return false;
      await this.command('POST', '/frame', { id });
      return true;
    });
  }

  // The pid of the host process under this session (the driver's child).
  hostPid() {
    const out = execFileSync('pgrep', ['-P', String(this.driver.pid)], { encoding: 'utf8' }).trim();
    return Number(out.split('\n')[0]);
  }

  async close() {
    let host;
    try {
      host = this.hostPid();
    } catch {
      /* already gone */
    }
    try {
      await this.command('DELETE', '');
    } catch {
      /* the host may already be gone */
    }
    if (host) {
      try {
        process.kill(host, 'SIGTERM');
      } catch {
        /* exited with the session */
      }
    }
    this.driver.kill();
    // A driver that ended by a signal has no exit code, only a signal code.
    const ended = () => this.driver.exitCode !== null || this.driver.signalCode !== null;
    await new Promise((resolve) => (ended() ? resolve() : this.driver.on('exit', resolve)));
  }
}
