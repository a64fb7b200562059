// The window chrome: the title bar over the content frame, in the theme's class.
import { useShellState } from './store';
import type { Shell } from './shell';
import { TitleBar } from './titleBar';
import { ContentFrame } from './contentFrame';

export function App({ shell }: { shell: Shell }) {
  const state = useShellState(shell.store);
  return (
    <main class={`app-shell app-shell-${state.shellTheme}`}>
      <TitleBar shell={shell} state={state} />
      <ContentFrame store={shell.store} state={state} />
    </main>
  );
}
