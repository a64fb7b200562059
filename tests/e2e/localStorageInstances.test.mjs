// Two hosts on one profile: each keeps what it changed, neither writes over
// what the other kept.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WebDriverSession, freshProfile, readStore } from './support/host.mjs';
import { useFixture } from './support/fixtures.mjs';
import { waitFor } from './support/wait.mjs';

const ORIGIN = 'https://admin.helmark.test';
const profile = freshProfile();

useFixture({ pages: { [`${ORIGIN}/`]: '<!doctype html><title>back office</title>' } });

const stored = () => readStore(profile)[ORIGIN] ?? {};

async function startInstance() {
  const session = await WebDriverSession.start({ profile });
  await waitFor('the back office framed', async () => {
    await session.switchToFrame(0);
    return (await session.execute('return location.origin')) === ORIGIN;
  });
  return {
    session,
    change: (script) => session.execute(script),
  };
}

test('two hosts on one profile keep both sets of entries, and each one’s removals', async () => {
  const first = await startInstance();
  let second;
  try {
    await first.change('localStorage.setItem("fromFirst", "f1")');
    await waitFor('the first host’s entry saved', () => stored().fromFirst === 'f1');

    second = await startInstance();
    await second.change('localStorage.setItem("fromSecond", "s1")');
    await waitFor('the second host’s entry saved', () => stored().fromSecond === 's1');

    // The first host has not seen the second's entry; its next save keeps it.
    await first.change('localStorage.setItem("laterFirst", "f2")');
    await waitFor('the first host’s later entry saved', () => stored().laterFirst === 'f2');
    assert.deepEqual(stored(), { fromFirst: 'f1', fromSecond: 's1', laterFirst: 'f2' });

    // A removal in one host is not undone by the other's next save.
    await second.change('localStorage.removeItem("fromFirst")');
    await waitFor('the removal saved', () => !('fromFirst' in stored()));
    await first.change('localStorage.setItem("lastFirst", "f3")');
    await waitFor('the first host’s last entry saved', () => stored().lastFirst === 'f3');
    assert.deepEqual(stored(), { fromSecond: 's1', laterFirst: 'f2', lastFirst: 'f3' });
  } finally {
    await second?.session.close();
    await first.session.close();
  }
  assert.deepEqual(stored(), { fromSecond: 's1', laterFirst: 'f2', lastFirst: 'f3' });
});
