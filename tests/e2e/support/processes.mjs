// The processes below a host, read from /proc. In the engine's sandbox the
// web process is no child of the host: bubblewrap's two processes stand between.
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';

export const BUBBLEWRAP = '/usr/bin/bwrap';

// pid → { parent, program } of every process now, program being argv[0].
function processTable() {
  const table = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      // "pid (name) state ppid …", where the name may hold spaces and parentheses.
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const program = readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0')[0];
      table.set(Number(name), { parent, program });
    } catch {
      /* ended meanwhile */
    }
  }
  return table;
}

// Whether a process of that id still runs (or is a zombie not yet reaped).
export function isRunning(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

// Every process below `pid`, at any depth.
export function descendants(pid, table = processTable()) {
  const below = [];
  for (let i = -1; i < below.length; i++) {
    const parent = i < 0 ? pid : below[i];
    for (const [child, entry] of table) if (entry.parent === parent) below.push(child);
  }
  return below;
}

// The engine's web processes below `pid`, by their program, however deep.
export function webProcesses(pid) {
  const table = processTable();
  return descendants(pid, table).filter((child) => path.basename(table.get(child).program) === 'WebKitWebProcess');
}

// The programs from the parent of `pid` up to, not including, `top`.
export function programsBetween(pid, top) {
  const table = processTable();
  const programs = [];
  for (let at = table.get(pid)?.parent; at && at !== top && table.has(at); at = table.get(at).parent) {
    programs.push(table.get(at).program);
  }
  return programs;
}
