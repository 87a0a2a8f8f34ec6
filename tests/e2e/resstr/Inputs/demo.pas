unit demo;
interface
resourcestring
  SHello = 'Hi';
  SEmpty = '';
implementation
end.
