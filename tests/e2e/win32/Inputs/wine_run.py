# Runs a Win32 test program under wine as `%run` runs a Linux one: the
# program may be named without its ".exe", standard input is the program's,
# the CR LF line ends of what it writes become LF (on standard output and
# standard error, kept apart or, when they are the same file, in the order
# written), and the exit status is the program's.  wine runs in a UTF-8
# locale (the suite's is C), so that it names files of the Unix side in
# UTF-8.
#
#   wine_run.py PROGRAM [ARGUMENT...]
import os
import subprocess
import sys


def main():
    if len(sys.argv) < 2:
        sys.exit('usage: wine_run.py PROGRAM [ARGUMENT...]')
    program = sys.argv[1]
    if not os.path.exists(program) and os.path.exists(program + '.exe'):
        program += '.exe'
    out = os.fstat(sys.stdout.fileno())
    err = os.fstat(sys.stderr.fileno())
    together = (out.st_dev, out.st_ino) == (err.st_dev, err.st_ino)
    env = dict(os.environ, LC_ALL='C.UTF-8')
    result = subprocess.run(['wine', program] + sys.argv[2:], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT if together else subprocess.PIPE, env=env)
    sys.stdout.buffer.write(result.stdout.replace(b'\r\n', b'\n'))
    sys.stdout.flush()
    if not together:
        sys.stderr.buffer.write(result.stderr.replace(b'\r\n', b'\n'))
        sys.stderr.flush()
    sys.exit(result.returncode)


if __name__ == '__main__':
    main()
