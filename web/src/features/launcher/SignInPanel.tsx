import { useRef } from 'react';
import { Controller, type UseFormReturn } from 'react-hook-form';
import type { LoginController, LoginForm } from '../../account/loginController';
import { Checkbox } from '../../components/ui/checkbox/Checkbox';
import { LabeledInput } from '../../components/ui/labeled-input/LabeledInput';
import { PolicyCheckbox, type PolicyCheckboxHandle } from '../../components/ui/policy-checkbox/PolicyCheckbox';
import { pressable, svgPressable } from '../../components/ui/pressable/pressable';
import { showErrorToast } from '../../components/ui/toast/toast';
import startButton from '../../assets/launcher/start.png';
import { BubblesBadge, PenguinBadge } from './ProviderBadges';

const FIELD_MAX_LENGTH = 20;

export interface SignInPanelProps {
  form: UseFormReturn<LoginForm>;
  controller: LoginController;
}

/**
 * The sign-in panel: account and password, the two check boxes, the start picture (the only way
 * to submit) and the two provider badges, over the launcher's form. The controller does the
 * signing in.
 */
export function SignInPanel({ form, controller }: SignInPanelProps) {
  const { fastLogin, authLogin, errorAcount, errorPass } = controller;
  const policyBox = useRef<PolicyCheckboxHandle>(null);

  const submit = form.handleSubmit(async (values) => {
    if (!values.policy) {
      policyBox.current?.shake();
      showErrorToast('请勾选用户协议');
      return;
    }
    try {
      await fastLogin(values);
    } catch {
      // The controller has shown the failure in the error line and its toasts already.
    }
  });

  // Provider sign-in does not look at the agreement box; the controller reports its failures.
  const signInWith = (provider: 'QQ' | 'WX') => {
    authLogin(provider).catch(() => {});
  };

  const errorText = errorPass || errorAcount;
  return (
    <div className="right">
      {/* No submit button: Enter in a field submits nothing, only the start picture does. */}
      <form className="ui-form" autoComplete="off" onSubmit={(event) => event.preventDefault()}>
        <LabeledInput
          label="新建账号:"
          placeholder="*由6-20位字母或数字组成"
          maxLength={FIELD_MAX_LENGTH}
          autoComplete="off"
          {...form.register('username')}
        />
        <LabeledInput
          label="新建密码:"
          type="password"
          placeholder="*由6-20位字母和数字组成"
          maxLength={FIELD_MAX_LENGTH}
          autoComplete="off"
          {...form.register('password')}
        />
        {errorText && <div className="error">{errorText}</div>}
        <Controller
          name="remember"
          control={form.control}
          render={({ field }) => (
            <Checkbox className="check_remember" checked={field.value} onChange={field.onChange}>
              记住登录状态
            </Checkbox>
          )}
        />
        <Controller
          name="policy"
          control={form.control}
          render={({ field }) => (
            <PolicyCheckbox ref={policyBox} className="check_policy" checked={field.value} onChange={field.onChange} />
          )}
        />
        {/* The start picture is the form's one submit control, for the keyboard too (Enter, Space). */}
        <img className="submit" src={startButton} alt="开始游戏" draggable={false} {...pressable('开始游戏', () => void submit())} />
        <div className="other">
          <span>其他账号登录:</span>
          <PenguinBadge className="provider_icon" {...svgPressable('QQ', () => signInWith('QQ'))} />
          <BubblesBadge className="provider_icon" {...svgPressable('微信', () => signInWith('WX'))} />
        </div>
      </form>
    </div>
  );
}
