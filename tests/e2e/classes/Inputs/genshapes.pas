// Generic arrays, static, of two dimensions and dynamic.
unit genshapes;
{$mode objkzr}
interface
type
  generic TVec<T> = array[0..3] of T;
  generic TMat<T> = array[0..1, 0..2] of T;
  generic TList<T> = array of T;
implementation
end.
