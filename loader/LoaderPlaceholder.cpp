// The loader's engine is built here.
