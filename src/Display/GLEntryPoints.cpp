// The GL entry points the library calls, each bound on its first call to the
// off-screen GL library. Linking that library would load it, and with it the
// shader compiler of its rasteriser, into every process that loads ours: some
// 45 MB resident from its start-up alone, in processes that mostly never
// draw. A process that draws has made a context current through that library,
// so the handle opened here is the one already loaded and the calls reach
// that context. Without the library the calls do nothing, as GL calls do
// without a current context. The link keeps these names out of the library's
// exports, so that a program linking the GL library itself calls its own.
#include <GL/gl.h>
#include <dlfcn.h>

namespace {
void* GLLibrary()
{
    static void* const handle = dlopen(KAVREL_GL_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    return handle;
}

template <class F> F BindEntry(const char* name)
{
    void* const library = GLLibrary();
    return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}
}  // namespace

// Defines name(params) to call the library's own name(args) when it has one.
#define KAVREL_GL_ENTRY(result, name, params, args)                                                \
    extern "C" result name params                                                                  \
    {                                                                                              \
        static const auto entry = BindEntry<result(*) params>(#name);                              \
        return entry ? entry args : result();                                                      \
    }

KAVREL_GL_ENTRY(void, glBegin, (GLenum mode), (mode))
KAVREL_GL_ENTRY(void, glEnd, (void), ())
KAVREL_GL_ENTRY(void, glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
KAVREL_GL_ENTRY(void, glCullFace, (GLenum mode), (mode))
KAVREL_GL_ENTRY(void, glDepthMask, (GLboolean flag), (flag))
KAVREL_GL_ENTRY(void, glDisable, (GLenum cap), (cap))
KAVREL_GL_ENTRY(void, glEnable, (GLenum cap), (cap))
KAVREL_GL_ENTRY(GLboolean, glIsEnabled, (GLenum cap), (cap))
KAVREL_GL_ENTRY(void, glGetDoublev, (GLenum name, GLdouble* values), (name, values))
KAVREL_GL_ENTRY(void, glGetIntegerv, (GLenum name, GLint* values), (name, values))
KAVREL_GL_ENTRY(void, glLineStipple, (GLint factor, GLushort pattern), (factor, pattern))
KAVREL_GL_ENTRY(void, glMaterialfv, (GLenum face, GLenum name, const GLfloat* values),
                (face, name, values))
KAVREL_GL_ENTRY(void, glMatrixMode, (GLenum mode), (mode))
KAVREL_GL_ENTRY(void, glNormal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
KAVREL_GL_ENTRY(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
KAVREL_GL_ENTRY(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode))
KAVREL_GL_ENTRY(void, glPushMatrix, (void), ())
KAVREL_GL_ENTRY(void, glPopMatrix, (void), ())
KAVREL_GL_ENTRY(void, glPushName, (GLuint name), (name))
KAVREL_GL_ENTRY(void, glPopName, (void), ())
KAVREL_GL_ENTRY(void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))
KAVREL_GL_ENTRY(void, glShadeModel, (GLenum mode), (mode))
KAVREL_GL_ENTRY(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
