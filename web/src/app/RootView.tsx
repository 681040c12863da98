// Chooses the one view a window shows for its whole life, by the label of the page's webview.
import { Suspense, lazy, type ComponentType } from 'react';
import { currentWebviewLabel } from '../shell/bridge';
import { ErrorBoundary } from '../components/ui/error-boundary/ErrorBoundary';
import { loadView } from './viewTable';

const lazyViews = new Map<string, ComponentType>();

function lazyView(label: string | undefined): ComponentType | undefined {
  const view = loadView(label);
  if (!view || label === undefined) return undefined;
  let component = lazyViews.get(label);
  if (!component) {
    const lazyComponent: ComponentType = lazy(() => view.then((loaded) => ({ default: loaded })));
    lazyViews.set(label, lazyComponent);
    component = lazyComponent;
  }
  return component;
}

export function RootView() {
  // Any other label (or a page outside the shell) shows the bare page.
  const View = lazyView(currentWebviewLabel());
  // The page stays empty while the view's file loads. A view that fails to load or while drawing
  // leaves an empty page rather than taking the script down with it.
  return View ? (
    <ErrorBoundary>
      <Suspense fallback={null}>
        <View />
      </Suspense>
    </ErrorBoundary>
  ) : null;
}
