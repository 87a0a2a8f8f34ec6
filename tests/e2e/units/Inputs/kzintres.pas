unit kzintres;
interface
implementation
end.
