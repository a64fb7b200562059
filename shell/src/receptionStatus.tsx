// Reception status: the first control of the toolbar.
import type { Shell } from './shell';
import type { ShellState } from './store';

export function ServiceStatusMenu(_props: { shell: Shell; state: ShellState }) {
  return <div class="service-status-menu" />;
}
