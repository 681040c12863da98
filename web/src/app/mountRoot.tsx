// Draws the view of this page's webview into the page (the views are the bulk of the script).
import { createRoot } from 'react-dom/client';
import { RootView } from './RootView';

export function mountRoot(root: HTMLElement): void {
  createRoot(root).render(<RootView />);
}
