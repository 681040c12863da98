// A text field matches :focus-visible however it got the focus (the browser shows where typing
// goes), so a click into a sign-in field would draw the keyboard's focus ring. The page notes on
// its root element how the focus last moved: `data-focus-by="keyboard"` once Tab moves it,
// "pointer" once the pointer is pressed; the text fields' ring asks for "keyboard". Other controls
// keep the browser's own :focus-visible, which already leaves out pointer presses.
export function trackFocusSource(root: HTMLElement): void {
  const doc = root.ownerDocument;
  doc.addEventListener('keydown', (event) => {
    if (event.key === 'Tab') root.dataset.focusBy = 'keyboard';
  }, true);
  doc.addEventListener('pointerdown', () => {
    root.dataset.focusBy = 'pointer';
  }, true);
}
