{ Mandelbrot set: the points of a 600 x 600 grid that stay bounded for 50
  iterations, counted, with a checksum of their positions. }
program mandelbrot;

const
  size = 600;
  iterations = 50;

var
  x, y, i, inside: LongInt;
  checksum: Int64;
  cr, ci, zr, zi, tr, ti: Double;
  escaped: Boolean;

begin
  inside := 0;
  checksum := 0;
  for y := 0 to size - 1 do begin
    ci := 2.0 * y / size - 1.0;
    for x := 0 to size - 1 do begin
      cr := 2.0 * x / size - 1.5;
      zr := 0.0;
      zi := 0.0;
      tr := 0.0;
      ti := 0.0;
      escaped := False;
      i := 0;
      while (i < iterations) and not escaped do begin
        zi := 2.0 * zr * zi + ci;
        zr := tr - ti + cr;
        tr := zr * zr;
        ti := zi * zi;
        escaped := tr + ti > 4.0;
        i := i + 1;
      end;
      if not escaped then begin
        inside := inside + 1;
        checksum := checksum + x * 7 + y;
      end;
    end;
  end;
  writeln(inside, ' ', checksum);
end.
