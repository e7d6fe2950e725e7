# The browser build's compile and link steps, run by scripts/web with OUT (the output folder)
# and BULLET_SRC (the unpacked bullet source package's src folder) set.

OUT ?= build/web
CXX := em++
OBJ := $(OUT)/obj

# Every source of cmake/folders.txt (the list the native build reads) that is not marked
# "desktop", its folders in their order: the page builds them all into one program.
SOURCE_LINES := $(shell sed -e '/^\#/d' -e 's/  */:/g' cmake/folders.txt)
source_path = $(word 2,$(subst :, ,$(1)))
SOURCE_PATHS := $(foreach line,$(SOURCE_LINES),$(call source_path,$(line)))
SOURCE_FOLDERS := $(filter-out %.cpp,$(SOURCE_PATHS))
DESKTOP_PATHS := $(foreach line,$(filter %:desktop,$(SOURCE_LINES)),$(call source_path,$(line)))
WINDOW_SOURCES := $(foreach line,$(filter window:%,$(SOURCE_LINES)),$(call source_path,$(line)))
DESKTOP_SOURCES := $(filter %.cpp,$(DESKTOP_PATHS)) $(addsuffix /%.cpp,$(filter-out %.cpp,$(DESKTOP_PATHS)))
$(foreach f,$(filter %.cpp,$(SOURCE_PATHS)),$(if $(wildcard $(f)),,$(error cmake/folders.txt names $(f), which does not exist)))
GAME_SOURCES := $(filter-out $(DESKTOP_SOURCES),$(wildcard $(addsuffix /*.cpp,$(SOURCE_FOLDERS)))) \
  $(OUT)/generated/PageFiles.cpp
# The renderer draws through WebGL2 in the page.
RENDERER := $(wildcard src/platform/render/Renderer.cpp)
ifneq ($(RENDERER),)
GAME_SOURCES += $(OUT)/generated/EmbeddedFont.cpp
EXTRA_GAME_FLAGS += -DSNACK_HAVE_RENDERER=1
else
# The "window" sources draw: without the renderer they are left out, as natively.
GAME_SOURCES := $(filter-out src/platform/render/% $(WINDOW_SOURCES),$(GAME_SOURCES))
endif
PYTHON := $(firstword $(wildcard /usr/bin/python3) python3)
FONT := /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
FONT_LICENCE := /usr/share/doc/fonts-dejavu-core/copyright
BULLET_UNITS := btLinearMathAll btBulletCollisionAll btBulletDynamicsAll
GAME_OBJECTS := $(patsubst $(OBJ)/$(OUT)/%,$(OBJ)/%,$(patsubst %.cpp,$(OBJ)/%.o,$(GAME_SOURCES)))
BULLET_OBJECTS := $(patsubst %,$(OBJ)/bullet/%.o,$(BULLET_UNITS))

# The same code generation as natively: no fused multiply-add, so physics matches. Built as a
# release (no live asserts) and with the output folder's path mapped away, so that the page's
# bytes are the same from any build folder.
COMMON_FLAGS := -Oz -flto -ffp-contract=off -fexceptions -DNDEBUG -ffile-prefix-map=$(OUT)=web
# The build's version, as the native build has it from CMakeLists.txt.
VERSION := $(shell grep -o 'SnackSprint VERSION [0-9.]*' CMakeLists.txt | cut -d' ' -f3)
# The page has no --describe, so the fields' notes (units and meanings) are left out of it.
GAME_FLAGS := -DSNACK_VERSION='"$(VERSION)"' -DSNACK_FIELD_NOTES=0 -DSNACK_MANY_RESTING=0 -std=c++20 -fcoroutines-ts -Wall -Wextra -Wno-deprecated-experimental-coroutine \
  -Isrc -isystem $(OUT)/include -isystem $(BULLET_SRC) $(EXTRA_GAME_FLAGS)
# The smaller of emscripten's two allocators: the game allocates little once a level is laid out.
# No setjmp, no GL error tracking, no file system (the scene is in the program), and the optimiser
# run to a fixed point: a smaller page. The renderer asks for no WebGL extension, so none is
# turned on for it; the page defers no fullscreen or pointer lock request to a user's event; every
# browser with WebGL2 has TextDecoder. The script reads only the Module fields that the shell sets
# (web/shell.html: keep the two lists alike).
PAGE_MODULE_FIELDS := arguments,canvas,print,printErr,onRuntimeInitialized
LINK_FLAGS := -sSINGLE_FILE=1 -sMINIFY_HTML=0 --shell-file $(OUT)/shell.html -sENVIRONMENT=web \
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sMALLOC=emmalloc \
  -sSUPPORT_LONGJMP=0 -sGL_TRACK_ERRORS=0 -sBINARYEN_EXTRA_PASSES=--converge -sFILESYSTEM=0 \
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0 \
  -sTEXTDECODER=2 -sINCOMING_MODULE_JS_API=$(PAGE_MODULE_FIELDS) \
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free -sEXPORTED_RUNTIME_METHODS=UTF8ToString $(EXTRA_LINK_FLAGS)

$(OUT)/snacksprint.html: $(GAME_OBJECTS) $(BULLET_OBJECTS) $(OUT)/shell.html
	$(CXX) $(COMMON_FLAGS) $(GAME_OBJECTS) $(BULLET_OBJECTS) $(LINK_FLAGS) -o $@

# The font's licence travels inside the page, as a comment.
$(OUT)/shell.html: web/shell.html $(if $(RENDERER),$(FONT_LICENCE))
	$(PYTHON) -c 'import sys; page = open(sys.argv[1]).read(); licence = open(sys.argv[2]).read().replace("--", "- -") if sys.argv[2] else ""; open(sys.argv[3], "w").write(page.replace("<!-- font licence -->", "<!-- The text is set in DejaVu Sans Bold (a subset):\n" + licence + "-->" if licence else ""))' \
	  web/shell.html "$(if $(RENDERER),$(FONT_LICENCE))" $@

# The scene goes into the page without the whitespace between its tokens, which is only there
# for people to read: every token, numbers and strings alike, stays byte for byte as written, so
# the page plays exactly the scene the native game reads.
$(OUT)/generated/level.json: assets/scenes/level.json web/compact-json.py
	@mkdir -p $(dir $@)
	$(PYTHON) web/compact-json.py $< $@

# The page has no file system: the scene is built into its program, under the path the native
# game reads it from, and read from there (platform/web/WebFiles.cpp).
$(OUT)/generated/PageFiles.cpp: $(OUT)/generated/level.json web/embed-files.py
	$(PYTHON) web/embed-files.py $@ assets/scenes/level.json=$<

$(OUT)/generated/DejaVuSans-Bold-Subset.ttf: $(FONT) web/web.mk
	@mkdir -p $(dir $@)
	$(PYTHON) -m fontTools.subset $< --unicodes=U+0020-007E,U+00D7 --layout-features=kern --drop-tables+=FFTM --no-hinting --output-file=$@

$(OUT)/generated/EmbeddedFont.cpp: $(OUT)/generated/DejaVuSans-Bold-Subset.ttf cmake/EmbedFile.cmake
	cmake -DINPUT=$< -DOUTPUT=$@ -DSYMBOL=EmbeddedFontData -P cmake/EmbedFile.cmake

# Every object depends on this file too: a change of flags here builds them all again.
$(OBJ)/generated/%.o: $(OUT)/generated/%.cpp web/web.mk
	@mkdir -p $(dir $@)
	$(CXX) $(COMMON_FLAGS) -std=c++20 -Isrc -MMD -MP -c $< -o $@

$(OBJ)/%.o: %.cpp web/web.mk
	@mkdir -p $(dir $@)
	$(CXX) $(COMMON_FLAGS) $(GAME_FLAGS) -MMD -MP -c $< -o $@

$(OBJ)/bullet/%.o: $(BULLET_SRC)/%.cpp web/web.mk
	@mkdir -p $(dir $@)
	$(CXX) $(COMMON_FLAGS) -fno-exceptions -std=c++17 -w -I$(BULLET_SRC) -c $< -o $@

-include $(GAME_OBJECTS:.o=.d)
