# The test format of the end-to-end tests, in a module of its own so that
# lit's worker processes can rebuild it.
import lit.formats
import lit.Test
import lit.TestRunner


class QxcShTest(lit.formats.ShTest):
    """Shell tests whose RUN lines run under bash after the preamble commands.
    A file without RUN lines is an error, not a test that passes without
    running anything."""

    def execute(self, test, litConfig):
        parsed = lit.TestRunner.parseIntegratedTestScript(test, require_script=True)
        if isinstance(parsed, lit.Test.Result):
            return parsed
        return super().execute(test, litConfig)
