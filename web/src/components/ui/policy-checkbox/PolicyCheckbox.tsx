import { forwardRef, useEffect, useImperativeHandle, useRef, useState } from 'react';
import { settings } from '../../../config/settings';
import { Checkbox } from '../checkbox/Checkbox';
import './policyCheckbox.css';

/** How long one attention shake lasts; one call plays exactly one run. */
export const SHAKE_DURATION_MS = 800;

export const PRIVACY_POLICY_URL = `${settings.hosts.portal}/policy/privacy.html`;
export const USER_AGREEMENT_URL = `${settings.hosts.app}/policy/lichuan-user-agreement`;

export interface PolicyCheckboxHandle {
  /** Shakes the whole check box once; calls while a shake runs neither restart nor prolong it. */
  shake(): void;
}

export interface PolicyCheckboxProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  className?: string;
}

/** The agreement check box with its two policy links and the attention shake. */
export const PolicyCheckbox = forwardRef<PolicyCheckboxHandle, PolicyCheckboxProps>(
  function PolicyCheckbox({ checked, onChange, className }, ref) {
    const [shaking, setShaking] = useState(false);
    const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

    useImperativeHandle(
      ref,
      () => ({
        shake() {
          if (timer.current !== undefined) return;
          setShaking(true);
          timer.current = setTimeout(() => {
            timer.current = undefined;
            setShaking(false);
          }, SHAKE_DURATION_MS);
        },
      }),
      [],
    );

    useEffect(() => () => clearTimeout(timer.current), []);

    const classes = ['checkbox', shaking && 'checkbox-shaking', className].filter(Boolean).join(' ');
    // The links open in a new window, which the shell hands to the system browser. A link is
    // interactive content inside the label, so clicking it does not toggle the box.
    return (
      <Checkbox checked={checked} onChange={onChange} className={classes}>
        我已阅读并同意
        <a className="policy-link" href={PRIVACY_POLICY_URL} target="_blank" rel="noreferrer">
          《隐私协议》
        </a>
        和
        <a className="policy-link" href={USER_AGREEMENT_URL} target="_blank" rel="noreferrer">
          《用户协议》
        </a>
      </Checkbox>
    );
  },
);
