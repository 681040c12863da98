import { forwardRef, useId } from 'react';
import './labeledInput.css';

export interface LabeledInputProps {
  label: string;
  id?: string;
  name?: string;
  type?: 'text' | 'password';
  value?: string;
  placeholder?: string;
  maxLength?: number;
  autoComplete?: string;
  disabled?: boolean;
  onChange?: (event: Event) => unknown;
  onBlur?: (event: Event) => unknown;
}

/**
 * A labelled single-line text field. Every prop but the label goes to the text input, so the
 * field can be bound with react-hook-form's `register`.
 */
export const LabeledInput = forwardRef<HTMLInputElement, LabeledInputProps>(function LabeledInput(
  { label, id, type = 'text', ...inputProps },
  ref,
) {
  const generatedId = useId();
  const inputId = id ?? generatedId;
  return (
    <div className="input_group">
      <label htmlFor={inputId}>{label}</label>
      <div className="input_box">
        {type === 'password' ? (
          <input ref={ref} id={inputId} type="password" {...inputProps} />
        ) : (
          <input ref={ref} id={inputId} type="text" {...inputProps} />
        )}
      </div>
    </div>
  );
});
