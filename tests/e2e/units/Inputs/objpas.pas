unit objpas;
interface
implementation
end.
