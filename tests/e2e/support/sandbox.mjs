// The web-process sandbox from the test's side: whether bubblewrap can make
// its namespaces here, tried apart from the host, and a way to run the host
// where it cannot.
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { BUBBLEWRAP } from './processes.mjs';

let works;
// True when bubblewrap runs a program in new PID, network, IPC and UTS
// namespaces (and a user namespace, for a user who is not root) here.
export function bubblewrapWorks() {
  works ??=
    spawnSync(
      BUBBLEWRAP,
      [
        '--unshare-pid',
        '--unshare-net',
        '--unshare-ipc',
        '--unshare-uts',
        '--ro-bind',
        '/',
        '/',
        '--proc',
        '/proc',
        '--dev',
        '/dev',
        'true',
      ],
      { stdio: 'ignore' },
    ).status === 0;
  return works;
}

const HELPER = fileURLToPath(new URL('./without-user-namespaces.py', import.meta.url));

// launchHost's binary and arguments that run `binary` as a user who is not
// root and can make no user namespace: bubblewrap cannot start there.
export function withoutUserNamespaces(binary, args) {
  return { binary: '/usr/bin/python3', args: [HELPER, binary, ...args] };
}
