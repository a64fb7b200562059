// Another program beside the host on the test's X server (otherProgram.py,
// Python with GTK): one that put text on the clipboard, or one whose window
// drags a file, as a file manager does. Started and stopped by the test.
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { waitFor } from './wait.mjs';

const PROGRAM = fileURLToPath(new URL('./otherProgram.py', import.meta.url));

// Starts a helper program (a Python script beside this file's callers) with
// `args`; resolves once it prints `readyWord`, with { output(), stop() }.
export async function startHelperProgram(script, args, { what, readyWord }) {
  const child = spawn('/usr/bin/python3', [script, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  let errors = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (errors += chunk));
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill();
    await exited;
  };
  try {
    await waitFor(what, () => {
      if (child.exitCode !== null) throw new Error(`${what} ended: ${errors}`);
      return output.includes(readyWord);
    });
  } catch (error) {
    await stop();
    throw error;
  }
  return { output: () => output, stop };
}

// Starts the program in `role` ('clipboard' or 'drag') with `argument`;
// resolves once it is ready with { output(), stop() }.
export function startOtherProgram(role, argument) {
  return startHelperProgram(PROGRAM, [role, argument], { what: `the other program (${role})`, readyWord: 'ready' });
}
