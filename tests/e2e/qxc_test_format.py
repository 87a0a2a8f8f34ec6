# The test format of the end-to-end tests, in a module of its own so that
# lit's worker processes can rebuild it.
import os
import re

import lit.formats
import lit.Test
import lit.TestRunner

# A RUN command that starts with this marker checks text the compiler
# generates (assembler, debug information) and runs only in the suite's
# default run, not in a run at another optimisation level.
UNOPTIMISED_MARKER = '%{unoptimised}'


def command_text(command):
    """The text of a parsed RUN command without lit's line-number prefix."""
    return re.sub('^' + lit.TestRunner.kPdbgRegex, '', command).lstrip()


def runs_unoptimised_only(command):
    return command_text(command).startswith(UNOPTIMISED_MARKER)


# `%{inputs}` names a copy of the Inputs/ folder of the test's own area and
# `%{inputs:AREA}` one of tests/e2e/AREA/Inputs/, made afresh for each test
# that names it (in %t.inputs/AREA/Inputs), without the compiled units,
# objects and libraries a compilation of those sources may have left beside
# them: a test compiles against its own copy, never against what happens
# to lie in the source tree.
INPUTS_PATTERN = re.compile(r'%\{inputs(?::([a-z0-9_]+))?\}')
COMPILED_FILES = ('*.qxu', '*.o', '*.a', '*.so')


def inputs_areas(commands, own_area):
    """The areas whose Inputs/ folders the commands name."""
    areas = []
    for command in commands:
        for found in INPUTS_PATTERN.finditer(command):
            area = found.group(1) or own_area
            if area not in areas:
                areas.append(area)
    return areas


def inputs_commands(test, commands):
    """The substitution of `%{inputs}` for the test and the commands that make
    the copies its commands name."""
    source_root = test.suite.source_root
    own_area = os.path.relpath(os.path.dirname(test.getSourcePath()), source_root).split(os.sep)[0]
    substitutions = [(r'%\{inputs\}', '%t.inputs/' + own_area + '/Inputs'),
                     (r'%\{inputs:([a-z0-9_]+)\}', r'%t.inputs/\1/Inputs')]
    areas = inputs_areas(commands, own_area)
    if not areas:
        return substitutions, []
    setup = ['rm -rf %t.inputs']
    compiled = ' -o '.join("-name '%s'" % name for name in COMPILED_FILES)
    for area in areas:
        source = os.path.join(source_root, area, 'Inputs')
        setup.append('mkdir -p %%t.inputs/%s && cp -R %s %%t.inputs/%s/' % (area, source, area))
        setup.append('find %%t.inputs/%s/Inputs \\( %s \\) -delete' % (area, compiled))
    return substitutions, setup


class QxcShTest(lit.formats.ShTest):
    """Shell tests whose RUN lines run under bash after the preamble commands.
    A file without RUN lines is an error, not a test that passes without
    running anything.

    With `optimised` set the suite runs at an optimisation level other than
    the default one: only the tests that run a program (`%run`) run, since
    the output of their programs is what must not change with the level,
    and their commands marked `%{unoptimised}` are left out."""

    # Stands in the compiler's command for the level of a run with `levels`.
    LEVEL_PLACEHOLDER = '@QXC_OPT_LEVEL@'

    def __init__(self, execute_external, preamble_commands, optimised=False, levels=()):
        super().__init__(execute_external=execute_external, preamble_commands=preamble_commands)
        self.optimised = optimised
        self.levels = list(levels)

    def execute(self, test, litConfig):
        parsed = lit.TestRunner.parseIntegratedTestScript(test, require_script=True)
        if isinstance(parsed, lit.Test.Result):
            return parsed
        for command in parsed:
            rest = command_text(command)
            if rest.startswith(UNOPTIMISED_MARKER):
                rest = rest[len(UNOPTIMISED_MARKER):]
            if UNOPTIMISED_MARKER in rest:
                return lit.Test.Result(lit.Test.UNRESOLVED,
                                       '%s stands only at the start of a RUN command: %s'
                                       % (UNOPTIMISED_MARKER, command))
        substitutions, setup = inputs_commands(test, parsed)
        if not self.optimised:
            return lit.TestRunner.executeShTest(test, litConfig, self.execute_external,
                                                list(self.extra_substitutions) + substitutions,
                                                list(self.preamble_commands) + setup)
        if not any('%run' in command for command in parsed):
            return lit.Test.Result(lit.Test.UNSUPPORTED, 'runs no program')
        if not self.levels:
            return self._execute_optimised(test, litConfig, parsed, substitutions, setup)
        # Each level in turn; the first that fails is the test's result.  A
        # line "LEVELS-EXCLUDE: -O4 ..." names levels whose rules allow the
        # program another output (the words after the levels say why).
        excluded = set()
        with open(test.getSourcePath(), errors='replace') as source:
            for line in source:
                found = re.search(r'LEVELS-EXCLUDE:\s*(.*)', line)
                if found:
                    excluded.update(word for word in found.group(1).split() if word.startswith('-O'))
        for level in self.levels:
            if level in excluded:
                continue
            result = self._execute_optimised(test, litConfig, parsed, substitutions, setup, level)
            if result.code != lit.Test.PASS:
                result.output = 'at %s:\n%s' % (level, result.output)
                return result
        return lit.Test.Result(lit.Test.PASS)

    def _execute_optimised(self, test, litConfig, parsed, inputs_substitutions, setup, level=None):
        # As lit's own shell-test run, with the commands of the default run
        # only taken out of the script.
        if test.config.unsupported:
            return lit.Test.Result(lit.Test.UNSUPPORTED, 'Test is unsupported')
        script = list(self.preamble_commands) + setup
        script += [command for command in parsed if not runs_unoptimised_only(command)]
        if litConfig.noExecute:
            return lit.Test.Result(lit.Test.PASS)
        tmp_dir, tmp_base = lit.TestRunner.getTempPaths(test)
        substitutions = list(self.extra_substitutions) + inputs_substitutions
        substitutions += lit.TestRunner.getDefaultSubstitutions(test, tmp_dir, tmp_base,
                                                                normalize_slashes=self.execute_external)
        script = lit.TestRunner.applySubstitutions(script, substitutions,
                                                   recursion_limit=test.config.recursiveExpansionLimit)
        if level is not None:
            script = [line.replace(self.LEVEL_PLACEHOLDER, level) for line in script]
        return lit.TestRunner._runShTest(test, litConfig, self.execute_external, script, tmp_base)
