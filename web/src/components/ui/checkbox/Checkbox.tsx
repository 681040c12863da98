import type { ReactNode } from 'react';
import './checkbox.css';

export interface CheckboxProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  /** Extra class on the whole label row, for the placement's own look. */
  className?: string;
  children?: ReactNode;
}

/** A labelled check box: clicking the box or its text toggles it. */
export function Checkbox({ checked, onChange, className, children }: CheckboxProps) {
  const wrapperClass = ['ui-checkbox-wrapper', checked && 'ui-checkbox-wrapper-checked', className]
    .filter(Boolean)
    .join(' ');
  return (
    <label className={wrapperClass}>
      <span className={checked ? 'ui-checkbox ui-checkbox-checked' : 'ui-checkbox'}>
        <input
          type="checkbox"
          className="ui-checkbox-input"
          checked={checked}
          onChange={(event) => onChange((event.currentTarget as HTMLInputElement).checked)}
        />
        <span className="ui-checkbox-inner" />
      </span>
      {children !== undefined && <span className="ui-checkbox-label">{children}</span>}
    </label>
  );
}
