// The title bar's drag regions and the one rule that answers presses in them,
// shared with the host's own drag-region script.
import type { WindowHandle } from './hostClient';
import { runWindowCommand } from './windowCommands';

export const DRAG_REGION_ATTRIBUTE = 'data-helmark-drag-region';

// Spread onto an element to mark it for the host's script.
export const dragRegion = { [DRAG_REGION_ATTRIBUTE]: '' } as Record<string, string>;

// Drag regions. The brand area, the brand text block and the drag space carry
// the drag-region attribute, so the host's own drag-region script answers a
// primary-button press whose target is one of those elements: the first press
// starts a drag, the second press of a double click toggles maximise. The
// shell's handlers serve every other press inside the regions (presses on the
// unmarked mark, product name and subtitle, and presses of other buttons) by
// the same rule, so each press is answered once, by one of the two:
// - mousedown: a primary press on a marked element is left to the host; the
//   second press of a double click toggles maximise, any other press drags;
// - dblclick: on a marked element it is left to the host; if our own second
//   press already toggled, the event is the end of that same double click and
//   is ignored; otherwise (a double click that came without a second press)
//   it toggles.
export function createDragRegionHandlers(windowHandle: WindowHandle | null) {
  let secondPressToggled = false;
  const leftToHost = (target: EventTarget | null) =>
    target instanceof Element && target.hasAttribute(DRAG_REGION_ATTRIBUTE);
  return {
    onMouseDown(event: MouseEvent): void {
      const primary = event.button === 0;
      secondPressToggled = false;
      if (primary && leftToHost(event.target)) return;
      if (primary && event.detail === 2) {
        secondPressToggled = true;
        runWindowCommand(windowHandle, 'toggleWindowMaximized');
        return;
      }
      runWindowCommand(windowHandle, 'startWindowDrag');
    },
    onDblClick(event: MouseEvent): void {
      if (leftToHost(event.target)) return;
      if (secondPressToggled) {
        secondPressToggled = false;
        return;
      }
      runWindowCommand(windowHandle, 'toggleWindowMaximized');
    },
  };
}
