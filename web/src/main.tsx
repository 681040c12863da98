// Front-end entry: every window loads this page and shows the view of its webview's label.
import { createRoot } from 'react-dom/client';
import { RootView } from './app/RootView';

createRoot(document.getElementById('root')!).render(<RootView />);
