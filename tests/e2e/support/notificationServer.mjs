// A desktop notification server on the test run's session bus: Debian's
// python3-dbusmock with its notification-daemon template, logging each call.
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync, existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { waitFor } from './wait.mjs';

const gdbus = (...args) =>
  execFileSync(
    'gdbus',
    [
      'call',
      '--session',
      '--dest',
      'org.freedesktop.Notifications',
      '--object-path',
      '/org/freedesktop/Notifications',
      ...args,
    ],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] },
  );

// `capabilities`: what the server advertises, space-separated.
export async function startNotificationServer({ capabilities = 'body actions' } = {}) {
  const log = path.join(mkdtempSync(path.join(tmpdir(), 'helmark-notify-')), 'calls.log');
  const server = spawn(
    '/usr/bin/python3',
    ['-m', 'dbusmock', '--template', 'notification_daemon', '-p', JSON.stringify({ capabilities }), '-l', log],
    { stdio: 'ignore' },
  );
  await waitFor('the notification server on the bus', () => {
    try {
      return gdbus('--method', 'org.freedesktop.Notifications.GetServerInformation').includes('mock-notify');
    } catch {
      return false;
    }
  });
  const calls = (method) =>
    existsSync(log)
      ? readFileSync(log, 'utf8')
          .split('\n')
          .filter((l) => l.includes(` ${method} `))
      : [];
  return {
    pid: server.pid,
    // The logged CloseNotification calls, one text line each, in order.
    closeCalls: () => calls('CloseNotification'),
    // The logged Notify calls, one text line each, in order; their server ids count from 1.
    notifyCalls: () =>
      existsSync(log)
        ? readFileSync(log, 'utf8')
            .split('\n')
            .filter((l) => / Notify /.test(l))
        : [],
    // A click on a notification. With `activationToken`, the token is sent
    // first (ActivationToken, as GNOME Shell does), for the window to come forward.
    invokeAction(serverId, action = 'default', { activationToken } = {}) {
      if (activationToken !== undefined) {
        gdbus(
          '--method',
          'org.freedesktop.DBus.Mock.EmitSignal',
          'org.freedesktop.Notifications',
          'ActivationToken',
          'us',
          `[<uint32 ${serverId}>, <'${activationToken}'>]`,
        );
      }
      gdbus(
        '--method',
        'org.freedesktop.DBus.Mock.EmitSignal',
        'org.freedesktop.Notifications',
        'ActionInvoked',
        'us',
        `[<uint32 ${serverId}>, <'${action}'>]`,
      );
    },
    async stop() {
      server.kill();
      await new Promise((resolve) => (server.exitCode !== null ? resolve() : server.on('exit', resolve)));
    },
  };
}
