unit lineinfo;
interface
implementation
end.
